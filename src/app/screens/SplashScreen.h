#pragma once

#include <QWidget>

class AppContext;

// Restores the saved session or asks for a sign-in.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    SplashScreen(AppContext *ctx, bool skipAutoLogin, QWidget *parent = nullptr);
    bool skipAutoLogin() const { return skip; }

private:
    AppContext *ctx;
    bool skip;
};
