/*
 * Implements the page base that screens derive from, and the wording of a write's outcome that its
 * notify shows.
 */
#include "screens/shared/ScreenPage.h"

#include "models/DisplayText.h"
#include "services/WriteResult.h"

// Without a context the page gets no host.
ScreenPage::ScreenPage(AppContext *ctx, const PageBarOptions &bar, Body body, QWidget *parent)
    : Kit::Page(ctx ? ctx->pageHost() : nullptr, bar, body, parent), appContext(ctx)
{
}

void ScreenPage::notify(const WriteResult &result, const QString &successText, const QString &failureText)
{
    // Only result.accepted picks the tone, so an unconfirmed write that was not accepted shows in
    // the error tone.
    notify(outcomeText(result, successText, failureText), result.accepted ? Kit::Tone::Success : Kit::Tone::Error);
}

QString outcomeText(const WriteResult &result, const QString &successText, const QString &failureText)
{
    // A write that got no answer says what reading the records back found, not a fixed text.
    if (result.unconfirmed() && !result.message.trimmed().isEmpty())
        return DisplayText::cleaned(result.message);
    // An unconfirmed write with a blank message falls through to these usual rules.
    if (result.accepted)
        return successText;
    const QString said = result.message.trimmed();
    // A server message equal to failureText is not repeated after it.
    if (said.isEmpty() || said == failureText)
        return failureText;
    if (failureText.isEmpty())
        return DisplayText::cleaned(said);
    // An empty failureText shows only the server's cleaned words. Otherwise the server's words
    // follow failureText after a space, isolated.
    return failureText + QLatin1Char(' ') + DisplayText::isolated(said);
}
