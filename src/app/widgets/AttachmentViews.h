#pragma once
// What shows a patient's reports and photos, wherever they are listed: a tile per file and
// the opened picture. Also the wait for the photo picker.

#include "kit/Card.h"
#include "kit/Text.h"
#include "models/PatientAttachment.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>

class FilePicker;
class ImageViewer;
class QToolButton;

// What the upload of a picked photo is doing, as a line under a spinner: from the moment the
// photo is chosen (it is recoded first) until the server has answered.
class UploadProgress : public QWidget
{
    Q_OBJECT
public:
    explicit UploadProgress(const QColor &color, QWidget *parent = nullptr);
    void preparing();                        // "Preparing the photo…"
    void sending(qint64 sent, qint64 total); // "Uploading… 42 %"
    QString text() const;

    static QString preparingText();
    static QString sendingText(qint64 sent, qint64 total);

private:
    Kit::Text *line;
};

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
    // The picture could not be fetched or read: a broken-picture icon, the reason in the tooltip.
    void setProblem(const QString &reason);
    QString problem() const { return trouble; }

    QSize sizeHint() const override { return QSize(edge, edge); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PatientAttachmentPtr item;
    QImage image;
    QString trouble;
};

// The opened picture: zoom and pan, a close icon at the top right, a click beside it closes.
class PictureDialog : public QWidget
{
    Q_OBJECT
public:
    PictureDialog(const QImage &picture, QWidget *parent = nullptr);
    ImageViewer *viewer() const { return view; }
    void setPicture(const QImage &picture);
    // Said in the middle instead of a picture (a file too large, one that could not be fetched).
    void setProblem(const QString &reason);
    QString problem() const;
    QSize sizeHint() const override { return QSize(100000, 100000); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeProblem();
    ImageViewer *view;
    QToolButton *close;
    Kit::Card *trouble = nullptr;
    Kit::Text *troubleText = nullptr;
};

// A picture from outside bytes (an attachment's file), decoded on a worker thread: a large
// photo takes long enough to freeze the window. Null when the bytes are no picture.
QCoro::Task<QImage> decodePicture(QByteArray bytes);

// co_await PhotoPick(picker, parent, quality): the picked photo's path, empty when cancelled.
// The photo is recoded on a worker after it was chosen; `preparing` runs when that starts.
class PhotoPick
{
public:
    PhotoPick(FilePicker *picker, QWidget *parent, int quality, std::function<void()> preparing = {});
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
