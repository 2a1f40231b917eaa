#pragma once

#include "navigation/Shell.h"

#include <QPointer>
#include <QWidget>

class AppContext;

// The shell over the route table: builds each page by route and puts it on the context's
// navigator.
class AppShell : public Shell
{
    Q_OBJECT
public:
    explicit AppShell(AppContext *ctx, QObject *parent = nullptr);

    QWidget *open(Route route, const RouteArgs &args = {}) override;
    void goHome() override;
    void showSignIn(bool restoreSession = false) override;
    void back() override;
    QCoro::Task<> signOut() override;
    bool isSigningOut() const override { return signingOut; }

private:
    AppContext *ctx;
    bool signingOut = false;
    QPointer<QWidget> signedOutForm; // the form the last sign-out ended on, while it stands

};
