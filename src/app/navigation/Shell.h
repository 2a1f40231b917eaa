#pragma once

#include "navigation/Route.h"

#include <QCoroTask>
#include <QObject>

class QWidget;

// Where pages come from and where they go: every screen, bar and panel asks the shell
// (`ctx->shell()`) instead of building another screen itself. Only the app's composition
// root knows every screen; it implements this (root/AppShell).
//
//   ctx->shell()->open(Route::Consultation, {.appointment = a});  // a page over this one
//   ctx->shell()->goHome();                                         // the role's home alone
//   ctx->shell()->signOut();                                        // the one log-out path
class Shell : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Pushes the route's page over the current one and answers it; null (nothing shown)
    // when args lacks a record the page needs or there is no navigator.
    virtual QWidget *open(Route route, const RouteArgs &args = {}) = 0;

    // A fresh home of the signed-in role (MainLayout at its first page) as the only page.
    virtual void goHome() = 0;

    // The sign-in screen as the only page; with restoreSession it tries the saved session
    // first (at start), otherwise the form shows at once.
    virtual void showSignIn(bool restoreSession = false) = 0;

    // A bar's back arrow: closes the top page, or goes home when it is the only one.
    virtual void back() = 0;

    // Clears the session, then shows the sign-in form as the only page, also when the
    // dialog or panel that asked has been closed meanwhile. A second call while one runs
    // waits for nothing and does nothing.
    virtual QCoro::Task<> signOut() = 0;
    virtual bool isSigningOut() const = 0;

signals:
    // A page was put on top by open(), goHome() or showSignIn().
    void opened(Route route, QWidget *page);
};
