#pragma once
#include "platform/PrintingService.h"

#include <QString>

#include <functional>

class AppContext;
class QWidget;
namespace Kit {
class Page;
}

namespace ScreenPrinting {

// Prints through the system's print dialog and says on `page` how it went: a failure in red,
// a print to a file with where it went. With no printer set up it opens no dialog: it says so
// and offers `saveInstead` (saving the PDF).
void printOrOfferSave(AppContext *ctx, Kit::Page *page, QWidget *window, const QString &jobName,
                      PrintingService::Render render, std::function<void()> saveInstead);

// A failure, and what asks the user to act, stays long enough to be read (at least 6 s).
constexpr int failureNoticeMs = 10000;
inline const QString noPrinterText = QStringLiteral("No printer is set up on this computer. Save the PDF instead?");

} // namespace ScreenPrinting
