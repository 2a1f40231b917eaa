#pragma once
// What shows a patient's reports and photos, wherever they are listed: a tile per file and
// the opened picture. Also the wait for the photo picker.

#include "kit/Card.h"
#include "models/PatientAttachment.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <coroutine>
#include <memory>

class FilePicker;
class ImageViewer;
class OverlayHost;
class PatientRecordStore;
class QToolButton;

// A square tile of one attachment: its picture (covering the tile, cropped) or a document icon.
class AttachmentTile : public Kit::TapArea
{
    Q_OBJECT
public:
    static constexpr int edge = 120;
    AttachmentTile(const PatientAttachmentPtr &attachment, QWidget *parent = nullptr);

    const PatientAttachmentPtr &attachment() const { return item; }
    void setPicture(const QImage &picture);
    const QImage &picture() const { return image; }

    QSize sizeHint() const override { return QSize(edge, edge); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PatientAttachmentPtr item;
    QImage image;
};

// The opened picture: zoom and pan, a close icon at the top right, a click beside it closes.
class PictureDialog : public QWidget
{
    Q_OBJECT
public:
    PictureDialog(const QImage &picture, QWidget *parent = nullptr);
    ImageViewer *viewer() const { return view; }
    void setPicture(const QImage &picture);
    QSize sizeHint() const override { return QSize(100000, 100000); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ImageViewer *view;
    QToolButton *close;
};

// The pictures of a patient's files, each fetched once while its owner lives (however many
// tiles show it), and given to the tiles that show them.
class AttachmentPictures : public QObject
{
    Q_OBJECT
public:
    AttachmentPictures(PatientRecordStore *store, QObject *parent = nullptr);

    // A picture tile gets its picture now when it is held, else when it arrives; a document
    // tile is left as it is.
    void fill(AttachmentTile *tile);
    // Starts the fetch of the address unless it is held or on its way.
    void fetch(const QString &url);
    // Null until fetched, or when the file is no picture.
    QImage picture(const QString &url) const { return held.value(url); }
    bool isFetching(const QString &url) const { return fetching.contains(url); }
    // Opens the picture over the window, filled now or as soon as it arrives.
    PictureDialog *open(OverlayHost *overlays, const QString &url);

signals:
    void arrived(const QString &url, const QImage &picture);

private:
    QCoro::Task<> load(QString url);

    QPointer<PatientRecordStore> store;
    QHash<QString, QImage> held;
    QSet<QString> fetching;
};

// co_await PhotoPick(picker, parent, quality): the picked photo's path, empty when cancelled.
class PhotoPick
{
public:
    PhotoPick(FilePicker *picker, QWidget *parent, int quality);
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    QString await_resume() const { return state->path; }

private:
    struct State
    {
        QString path;
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state;
};
