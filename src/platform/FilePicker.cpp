#include "FilePicker.h"

#include "OwnerOnlyFiles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>

FilePicker::FilePicker(QObject *parent) : QObject(parent) {}

FilePicker::~FilePicker()
{
    // A copy still being made writes into the folder that goes with the picker.
    workers.waitForDone();
}

void FilePicker::pickPhoto(QWidget *parent, int quality, PhotoDone done, PhotoChosen preparing)
{
    const QString filter = tr("Pictures (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.heic)");
    QPointer<FilePicker> self(this);
    pickFiles(parent, tr("Choose a photo"), filter, false, [self, quality, done, preparing](const QStringList &paths) {
        if (!done)
            return;
        if (paths.isEmpty() || !self)
            return done(QString());
        if (!self->copies)
            self->copies = std::make_unique<QTemporaryDir>();
        const QString chosen = paths.first();
        if (!self->copies->isValid())
            return done(chosen);
        if (preparing)
            preparing(chosen);
        // Decoding and encoding a large photo holds a thread for seconds: never the UI's. The
        // folder outlives the worker (the picker waits for its workers when it goes).
        const QString folder = self->copies->path();
        self->workers.start([self, chosen, quality, folder, done] {
            const QString copy = compressedCopy(chosen, quality, folder);
            QMetaObject::invokeMethod(
                self.data(), [done, copy, chosen] { done(copy.isEmpty() ? chosen : copy); }, Qt::QueuedConnection);
        });
    });
}

QString FilePicker::compressedCopy(const QString &path, int quality, const QString &folder)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // JPEG has no transparency: transparent parts go white, as a photo library would hand them on.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    const QString name = QFileInfo(path).completeBaseName() + QStringLiteral(".jpg");
    const QString target = QDir(folder).filePath(name.startsWith(QLatin1Char('.')) ? QStringLiteral("photo.jpg") : name);
    // The copy of a patient's report is owner-only from the start, as every file with their data.
    if (!OwnerOnlyFiles::prepare(target).isEmpty() || !flat.save(target, "JPEG", qBound(1, quality, 100)))
        return {};
    return target;
}

void LinuxFilePicker::pickFiles(QWidget *parent, const QString &title, const QString &nameFilter, bool multiple, Done done)
{
    auto *dialog = new QFileDialog(parent, title, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   nameFilter);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        if (done)
            done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}
