/*
 * Asks for a save location in a window-modal dialog that deletes itself on close, and reports one
 * chosen path, or empty text when the dialog is rejected or no file is selected.
 */
#include "FileSelector.h"

#include <QFileDialog>

void LinuxFileSelector::saveLocation(QWidget *parent, const QString &title, const QString &suggestedPath, const QString &nameFilter, Done done)
{
    auto *dialog = new QFileDialog(parent, title, suggestedPath, nameFilter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is the connection's context, so the connection ends with the dialog.
    connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        if (done)
            done(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    // open() returns at once; done is called later, when the dialog finishes.
    dialog->open();
}
