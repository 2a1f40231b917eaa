/*
 * Sends a page's print job through the printing plugin and turns each outcome into a notice on
 * that page. A missing plugin or a print error gives an error notice. No printer gives a warning
 * that offers the save action. A print into a file names the file.
 */
#include "screens/shared/Printing.h"

#include "AppContext.h"
#include "engine/PluginRegistry.h"
#include "kit/Notice.h"
#include "kit/Page.h"
#include "platform/PlatformPlugins.h"
#include "screens/shared/ScreenLog.h"

#include <QPointer>

namespace ScreenPrinting {

void printOrOfferSave(AppContext *ctx, Kit::Page *page, QWidget *window, const QString &jobName,
                      PrintingService::Render render, std::function<void()> saveInstead)
{
    // The page is held through a QPointer because the print callback may come after the page is
    // gone. Its notices are then skipped.
    const QPointer<Kit::Page> shown(page);
    const auto fail = [shown](const QString &error) {
        qCWarning(lcPrintingScreens).noquote() << "Print error:" << error;
        if (shown)
            shown->notify(QStringLiteral("Print failed: ") + error, Kit::Tone::Error, failureNoticeMs);
    };
    // A null context, or a context without a plugin registry, counts as no printing service.
    auto *printing = ctx && ctx->plugins() ? ctx->plugins()->get<PrintingService>(PluginNames::printing) : nullptr;
    if (!printing) {
        fail(QStringLiteral("No printing service is available."));
        return;
    }
    if (!printing->hasPrinter()) {
        // Qt's dialog would offer "Print to File" alone, into the home folder, and say nothing.
        Kit::Notice offer;
        offer.text = noPrinterText;
        offer.tone = Kit::Tone::Warning;
        offer.durationMs = failureNoticeMs;
        offer.actionLabel = QStringLiteral("SAVE PDF");
        offer.onAction = std::move(saveInstead);
        // With no page, nothing is shown, yet nothing is printed either.
        if (page)
            page->notify(offer);
        return;
    }
    printing->print(window, jobName, std::move(render), [fail, shown](bool printed, const QString &error, const QString &file) {
        // An error wins over any result. A print that went to a printer, or did not happen, says
        // nothing.
        if (!error.isEmpty())
            fail(error);
        else if (printed && !file.isEmpty() && shown)
            shown->notify(QStringLiteral("Printed to the file ") + file + QStringLiteral(" (readable by you only)."),
                          Kit::Tone::Success, failureNoticeMs);
    });
}

} // namespace ScreenPrinting
