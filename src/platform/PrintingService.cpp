/*
 * Shows a window-modal print dialog and, once it is accepted, has the caller's render function
 * paint onto the chosen printer, reporting the outcome through done. A print to a PDF file first
 * creates that file owner-only through OwnerOnlyFiles::prepare, so the rendered pages land in a
 * closed-off file.
 */
#include "PrintingService.h"

#include "OwnerOnlyFiles.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

void LinuxPrintingService::print(QWidget *parent, const QString &jobName, Render render, Done done)
{
    // A shared_ptr is used because the printer must outlive print(): the finished lambda holds a
    // copy and runs later.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setWindowTitle(jobName);
    // The dialog deletes itself once closed; the connection uses it as context, so the connection
    // goes with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, render, done](int result) {
        // A rejected dialog reports printed false with an empty error, which is how a cancel is
        // told apart.
        if (result != QDialog::Accepted) {
            if (done)
                done(false, {}, {});
            return;
        }
        renderTo(*printer, render, done);
    });
    dialog->open();
}

void LinuxPrintingService::renderTo(QPrinter &printer, const Render &render, const Done &done)
{
    // "Print to File" writes the patient's data where the user chose, with the process's umask.
    const QString file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    // Only PDF output has a file name to close off; for a real printer, file stays empty and done
    // gets no path.
    if (!file.isEmpty()) {
        if (const QString refused = OwnerOnlyFiles::prepare(file); !refused.isEmpty()) {
            if (done)
                done(false, refused, {});
            return;
        }
    }
    // With no render function the job fails with a text.
    const QString error = render ? render(printer) : QStringLiteral("Nothing to print");
    if (done)
        done(error.isEmpty(), error, error.isEmpty() ? QDir::toNativeSeparators(file) : QString());
}

bool LinuxPrintingService::hasPrinter() const { return !QPrinterInfo::availablePrinterNames().isEmpty(); }
