#include "shell/Shell.h"

#include "AppContext.h"
#include "providers/ClinicProvider.h"
#include "toolkit/Navigator.h"

#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcShell, "halvenor.shell")

Shell::Shell(AppContext *context, QObject *parent) : QObject(parent), ctx(context) {}

QWidget *Shell::open(Route route, const RouteArgs &args)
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

void Shell::goHome()
{
    Navigator *nav = ctx->navigator();
    if (!nav)
        return;
    QWidget *page = Routes::build(Route::Home, ctx);
    nav->pushAndRemoveAll(page);
    emit opened(Route::Home, page);
}

void Shell::showSignIn(bool restoreSession)
{
    Navigator *nav = ctx->navigator();
    if (!nav)
        return;
    QWidget *page = Routes::build(Route::SignIn, ctx, {.restoreSession = restoreSession});
    nav->pushAndRemoveAll(page);
    emit opened(Route::SignIn, page);
}

void Shell::back()
{
    Navigator *nav = ctx->navigator();
    if (!nav)
        return;
    // A page shown alone goes back to the role's home instead of a dead end.
    if (!nav->pop())
        goHome();
}

QCoro::Task<> Shell::signOut()
{
    if (signingOut)
        co_return;
    signingOut = true;
    QPointer<Shell> self(this);
    auto logout = ctx->clinic()->logout();
    co_await std::move(logout);
    if (!self)
        co_return;
    signingOut = false;
    showSignIn(false);
}
