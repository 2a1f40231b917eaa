/*
 * Answers the kit's page-host calls from the application context: navigator, notices, top bar,
 * back, and the stale-data notice with its retry. A clinic state present at construction and each
 * one created later are followed, and staleNoticeChanged is emitted only when the notice's words
 * differ from those kept in said.
 */
#include "root/AppPageHost.h"

#include "AppContext.h"
#include "navigation/Shell.h"
#include "providers/ClinicProvider.h"
#include "widgets/TopNavbar.h"

#include <QLocale>

AppPageHost::AppPageHost(AppContext *context, QObject *parent) : Kit::PageHost(parent), ctx(context)
{
    if (ctx->hasClinic())
        follow(ctx->clinic());
    connect(ctx, &AppContext::clinicCreated, this, &AppPageHost::follow);
}

void AppPageHost::follow(ClinicProvider *clinic)
{
    connect(clinic, &ClinicProvider::changed, this, [this] {
        const QString now = staleNotice();
        if (now == said)
            return;
        said = now;
        emit staleNoticeChanged();
    });
}

Navigator *AppPageHost::navigator() const { return ctx->navigator(); }

SnackBarHost *AppPageHost::snackBars() const { return ctx->snackBars(); }

QWidget *AppPageHost::makeBar(const PageBarOptions &options, QWidget *parent)
{
    // The plain bar is the kit's own; its back arrow comes here.
    if (options.kind == PageBarOptions::Kind::Top)
        return new TopNavbar(ctx, options, parent);
    return nullptr;
}

void AppPageHost::back()
{
    if (ctx->shell())
        ctx->shell()->back();
}

QString AppPageHost::staleWords(const ClinicProvider *clinic)
{
    // There are no words without a failed refresh, while nobody is signed in, or for a null clinic
    // state.
    if (!clinic || !clinic->refreshFailed() || !clinic->currentUser())
        return {};
    const QDateTime since = clinic->lastCompleteRefresh();
    // The C locale gives the same clock format whatever the system locale is; without a valid time
    // of the last complete refresh, the words name no time.
    return since.isValid() ? QStringLiteral("Could not refresh the clinic data. Showing what was read at ")
                                 + QLocale::c().toString(since, QStringLiteral("h:mm AP")) + QStringLiteral(".")
                           : QStringLiteral("Could not refresh the clinic data. What is shown may be out of date.");
}

QString AppPageHost::staleNotice() const { return ctx->hasClinic() ? staleWords(ctx->clinic()) : QString(); }

QCoro::Task<> AppPageHost::retryStale()
{
    // Without a clinic state there is nothing to refresh, and the retry ends at once.
    QPointer<ClinicProvider> clinic = ctx->hasClinic() ? ctx->clinic() : nullptr;
    if (!clinic)
        co_return;
    auto reading = clinic->refreshActiveData();
    co_await std::move(reading);
}
