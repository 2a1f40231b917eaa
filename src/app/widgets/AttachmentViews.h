#pragma once
// What shows a patient's reports and photos, wherever they are listed: the grid of a tile per
// file and the opened picture. Also the wait for the photo picker.

#include "kit/Card.h"
#include "kit/Text.h"
#include "models/PatientAttachment.h"
#include "providers/Remote.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>

class AppContext;
class FilePicker;
class FlowLayout;
class ImageViewer;
class OverlayHost;
class PatientRecordStore;
class QToolButton;
namespace Kit {
class SectionState;
}

// What the upload of a picked photo is doing, as a line under a spinner over the window: from
// the moment the photo is chosen (it is recoded first) until the server has answered.
class UploadProgress : public QWidget
{
    Q_OBJECT
public:
    explicit UploadProgress(const QColor &color, QWidget *parent = nullptr);
    void setText(const QString &words);
    QString text() const;

    static QString preparingText();                        // "Preparing the photo…"
    static QString sendingText(qint64 sent, qint64 total); // "Uploading… 42 %"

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
    // The file could not be fetched or is no picture: the reason in plain words.
    void failed(const QString &url, const QString &reason);

private:
    QCoro::Task<> load(QString url);

    QPointer<PatientRecordStore> store;
    QHash<QString, QImage> held;
    QSet<QString> fetching;
};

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

// A patient's files as tiles, read by the grid itself: the spinner while the first read runs,
// the failure with Retry (a failed read again keeps the tiles it had, under the failure's
// line), the empty state, and a picture opened to zoom on a click. The newest read decides.
class AttachmentGrid : public QWidget
{
    Q_OBJECT
public:
    static inline const QString readFailedText =
        QStringLiteral("Could not load the reports and photos. Check the connection and try again.");

    // spacing: between the tiles; scrolls: the tiles scroll inside the grid (in a sheet of a
    // set height) instead of making it taller.
    AttachmentGrid(AppContext *ctx, const QString &emptyText, int spacing, bool scrolls, QWidget *parent = nullptr);

    void setPatientId(const QString &id) { patientId = id; }
    const QString &patient() const { return patientId; }
    QCoro::Task<> load();

    const Remote<QList<PatientAttachmentPtr>> &files() const { return listed; }
    QList<AttachmentTile *> tiles() const { return tileList; }
    Kit::SectionState *section() const { return state; }
    // Shows the files' state again (after the section showed something else meanwhile).
    void showFiles();

private:
    void placeTiles();

    QPointer<AppContext> ctx;
    QString patientId;
    QString noneText;
    Remote<QList<PatientAttachmentPtr>> listed;
    RequestTicket ticket;
    Kit::SectionState *state;
    QWidget *grid;
    FlowLayout *flow;
    QList<AttachmentTile *> tileList;
    AttachmentPictures *held;
};
