#include "root/AppShell.h"

#include "AppContext.h"
#include "providers/ClinicProvider.h"
#include "root/Routes.h"
#include "toolkit/Navigator.h"

#include "LogCategory.h"
#include <QWidget>

HALVENOR_LOG_CATEGORY(lcShell, "halvenor.root.shell")

AppShell::AppShell(AppContext *context, QObject *parent) : Shell(parent), ctx(context) {}

QWidget *AppShell::open(Route route, const RouteArgs &args)
{
    Navigator *nav = ctx->navigator();
    if (!nav)
        return nullptr;
    QWidget *page = Routes::build(route, ctx, args);
    if (!page)
        return nullptr;
    qCDebug(lcShell).noquote() << "Shell.open:" << page->objectName();
    nav->push(page);
    emit opened(route, page);
    return page;
}

void AppShell::goHome()
{
    Navigator *nav = ctx->navigator();
    if (!nav)
        return;
    QWidget *page = Routes::build(Route::Home, ctx);
    nav->pushAndRemoveAll(page);
    emit opened(Route::Home, page);
}

void AppShell::showSignIn(bool restoreSession)
{
    Navigator *nav = ctx->navigator();
    if (!nav)
        return;
    QWidget *page = Routes::build(Route::SignIn, ctx, {.restoreSession = restoreSession});
    nav->pushAndRemoveAll(page);
    emit opened(Route::SignIn, page);
}

void AppShell::back()
{
    Navigator *nav = ctx->navigator();
    if (!nav)
        return;
    // A page shown alone goes back to the role's home instead of a dead end.
    if (!nav->pop())
        goHome();
}

QCoro::Task<> AppShell::signOut()
{
    // The sign-out waits for nothing slow (the keyring's removal runs behind it), so a second
    // ask can come after it ended: while its form stands with nobody signed in, it is done.
    const bool formStands = signedOutForm && ctx->navigator() && ctx->navigator()->top() == signedOutForm
        && !(ctx->clinic() && ctx->clinic()->currentUser());
    if (signingOut || formStands)
        co_return;
    signingOut = true;
    QPointer<AppShell> self(this);
    auto logout = ctx->clinic()->logout();
    co_await std::move(logout);
    if (!self)
        co_return;
    signingOut = false;
    showSignIn(false);
    if (Navigator *nav = ctx->navigator())
        signedOutForm = nav->top();
}
