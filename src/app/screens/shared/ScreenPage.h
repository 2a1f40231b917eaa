#pragma once

#include "AppContext.h"
#include "kit/Page.h"

#include <QPointer>

struct WriteResult;

// What every screen derives from: a kit page over the window's host, with the context it
// was made in and the words for a write's outcome.
//
//   class BranchesScreen : public ScreenPage {
//   public:
//       explicit BranchesScreen(AppContext *ctx) : ScreenPage(ctx, PageBarOptions::plain(tr("Manage Branches"))) {}
//   };
class ScreenPage : public Kit::Page
{
    Q_OBJECT
public:
    ScreenPage(AppContext *ctx, const PageBarOptions &bar, Body body = Body::Scroll, QWidget *parent = nullptr);

    AppContext *context() const { return appContext; }

    using Kit::Page::notify;
    // A write's outcome: successText in the success tone when the server took it, else
    // failureText and the server's own words in the error tone (outcomeText).
    void notify(const WriteResult &result, const QString &successText, const QString &failureText);

private:
    QPointer<AppContext> appContext;
};

// How the outcome of a write is told: successText when the server took it; on a refusal
// failureText followed by the server's own words ("Failed to reset report. Locked"), or
// failureText alone when it gave none; a write that got no answer says what reading the
// records back found.
QString outcomeText(const WriteResult &result, const QString &successText, const QString &failureText);
