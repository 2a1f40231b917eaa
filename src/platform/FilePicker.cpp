#include "FilePicker.h"

#include <QFileDialog>

void LinuxFilePicker::pickFiles(QWidget *parent, const QString &title, const QString &nameFilter, bool multiple, Done done)
{
    auto *dialog = new QFileDialog(parent, title, QString(), nameFilter);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        if (done)
            done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}
