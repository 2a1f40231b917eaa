/*
 * Drives the page stack held by the context's Navigator: open builds a page for a route and pushes
 * it, goHome and showSignIn build one page and replace the whole stack with it, and back pops or,
 * with nothing to pop, goes home. The navigation methods return without effect when the context
 * has no navigator, and open, goHome and showSignIn emit opened with the route and page. The
 * constructor installs the bar factory for kit pages, sending a plain bar's back arrow to back.
 * signOut awaits the clinic's logout, then shows sign-in without restoring the session.
 */
#include "shell/Shell.h"

#include "AppContext.h"
#include "kit/Page.h"
#include "providers/ClinicProvider.h"
#include "toolkit/Navigator.h"
#include "widgets/TopNavbar.h"

#include <QAbstractButton>

#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcShell, "halvenor.shell")

Shell::Shell(AppContext *context, QObject *parent) : QObject(parent), ctx(context)
{
    // The bars of the kit's pages: the top bar, or the plain one whose back arrow also goes
    // home when the page is shown alone.
    QPointer<Shell> self(this);
    // The lambda captures a QPointer, not this, so a bar that outlives the Shell finds it null
    // instead of calling a destroyed object; Kind::None gets no bar because the factory returns
    // null.
    ctx->setPageBarFactory([context, self](const PageBarOptions &options, QWidget *parent) -> QWidget * {
        switch (options.kind) {
        case PageBarOptions::Kind::Top:
            return new TopNavbar(context, options, parent);
        case PageBarOptions::Kind::Plain: {
            auto *bar = new Kit::PlainBar(context, options, parent);
            if (auto *back = qobject_cast<QAbstractButton *>(bar->backButton())) {
                // Drops every slot already connected to clicked so a click only reaches
                // Shell::back; with bar as context, the new connection goes away with the bar.
                QObject::disconnect(back, &QAbstractButton::clicked, nullptr, nullptr);
                QObject::connect(back, &QAbstractButton::clicked, bar, [self] {
                    if (self)
                        self->back();
                });
            }
            return bar;
        }
        case PageBarOptions::Kind::None:
            break;
        }
        return nullptr;
    });
}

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
    // A second call while the logout is still pending returns at once.
    if (signingOut)
        co_return;
    signingOut = true;
    QPointer<Shell> self(this);
    auto logout = ctx->clinic()->logout();
    co_await std::move(logout);
    // The Shell may be destroyed while the logout is awaited; the QPointer is then null and the
    // coroutine ends without touching members.
    if (!self)
        co_return;
    signingOut = false;
    showSignIn(false);
}
