/*
 * Turns a patient's mobile number into a chat or telephone link and hands it to the URL launcher
 * plugin. Every failure shows an error snack bar and returns false.
 */
#include "widgets/ContactLinks.h"

#include "AppContext.h"
#include "engine/PluginRegistry.h"
#include "kit/Notice.h"
#include "kit/Tone.h"
#include "models/ChatLinks.h"
#include "platform/PlatformPlugins.h"
#include "platform/UrlLauncher.h"

#include <QUrl>

namespace ContactLinks {

namespace {

void say(AppContext *ctx, const QString &text)
{
    if (ctx)
        Kit::notify(ctx->snackBars(), text, Kit::Tone::Error);
}

bool open(AppContext *ctx, const std::optional<QString> &link, const QString &failedText)
{
    if (!link) {
        say(ctx, noMobileText);
        return false;
    }
    // A missing context, registry or launcher counts as a failed launch. The link text is parsed
    // as an already encoded URL.
    auto *launcher = ctx && ctx->plugins() ? ctx->plugins()->get<UrlLauncher>(PluginNames::urlLauncher) : nullptr;
    if (!launcher || !launcher->launch(QUrl::fromEncoded(link->toUtf8()))) {
        say(ctx, failedText);
        return false;
    }
    return true;
}

} // namespace

bool openChat(AppContext *ctx, const QString &mobile, const QString &text)
{
    return open(ctx, ChatLinks::whatsApp(mobile, text), chatFailedText);
}

bool call(AppContext *ctx, const QString &mobile) { return open(ctx, ChatLinks::telephone(mobile), callFailedText); }

} // namespace ContactLinks
