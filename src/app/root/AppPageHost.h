#pragma once

#include "kit/PageHost.h"

class AppContext;

// The window as the kit's pages see it: the context's navigator and notices, the top bar
// (TopNavbar) for PageBarOptions::top, and back through the shell, so a page shown alone
// goes home.
class AppPageHost : public Kit::PageHost
{
    Q_OBJECT
public:
    explicit AppPageHost(AppContext *ctx, QObject *parent = nullptr);

    Navigator *navigator() const override;
    SnackBarHost *snackBars() const override;
    QWidget *makeBar(const PageBarOptions &options, QWidget *parent) override;
    void back() override;

private:
    AppContext *ctx;
};
