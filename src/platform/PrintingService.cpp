#include "PrintingService.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

void LinuxPrintingService::print(QWidget *parent, const QString &jobName, Render render, Done done)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setWindowTitle(jobName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, render, done](int result) {
        if (result != QDialog::Accepted) {
            if (done)
                done(false, {});
            return;
        }
        const QString error = render ? render(*printer) : QStringLiteral("Nothing to print");
        if (done)
            done(error.isEmpty(), error);
    });
    dialog->open();
}
