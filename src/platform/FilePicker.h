#pragma once
#include <QObject>
#include <QThreadPool>
#include <QStringList>
#include <functional>
#include <memory>

class QTemporaryDir;
class QWidget;

// Lets the user choose files to open (photos, reports). Answers through the callback,
// with an empty list when the user cancels.
class FilePicker : public QObject
{
    Q_OBJECT
public:
    explicit FilePicker(QObject *parent = nullptr);
    ~FilePicker() override;
    using Done = std::function<void(const QStringList &paths)>;
    virtual void pickFiles(QWidget *parent, const QString &title, const QString &nameFilter, bool multiple, Done done) = 0;

    // One photo from the picture folders, handed on as a JPEG at quality (1..100) that lives
    // as long as the picker; the empty text when the user cancels. A file that is no picture
    // Qt can read is handed on unchanged. The copy is made on a worker thread (a large picture
    // takes seconds): `preparing` hears the chosen file before it starts, so the caller can show
    // that something is under way; `done` comes afterwards, on this object's thread.
    using PhotoDone = std::function<void(const QString &path)>;
    using PhotoChosen = std::function<void(const QString &path)>;
    void pickPhoto(QWidget *parent, int quality, PhotoDone done, PhotoChosen preparing = {});

    // The re-encoding step of pickPhoto: a JPEG copy of path in folder, named after it.
    static QString compressedCopy(const QString &path, int quality, const QString &folder);

private:
    std::unique_ptr<QTemporaryDir> copies;
    QThreadPool workers;
};

class LinuxFilePicker : public FilePicker
{
    Q_OBJECT
public:
    using FilePicker::FilePicker;
    void pickFiles(QWidget *parent, const QString &title, const QString &nameFilter, bool multiple, Done done) override;
};
