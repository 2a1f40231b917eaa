/*
 * Shows a patient's attachments as a grid of square tiles and opens image attachments in an
 * overlay viewer. AttachmentGrid lists them through the record store, stamping each request, and
 * for each image tile asks AttachmentPictures. That object downloads the file, decodes it on a
 * worker thread, caches the image by URL and signals arrived or failed to every tile or dialog
 * waiting on that URL. PhotoPick keeps the picker's answer in shared state so a coroutine can
 * await the chosen path, and UploadProgress pairs a spinner with a status line.
 */
#include "widgets/AttachmentViews.h"

#include "AppContext.h"
#include "kit/SectionState.h"
#include "platform/FilePicker.h"
#include "providers/PatientRecordStore.h"
#include "theme/AppTheme.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"
#include "toolkit/ImageViewer.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/PictureDecoding.h"
#include "toolkit/Spinner.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <utility>

// ---- AttachmentTile ----

AttachmentTile::AttachmentTile(const PatientAttachmentPtr &attachment, QWidget *parent)
    : Kit::TapArea(parent, 0), item(attachment)
{
    setObjectName(QStringLiteral("attachmentTile"));
    setFixedSize(edge, edge);
    setRadius(8);
    if (!item || !item->isImage) {
        // A document cannot be opened here: the tile is only shown.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The tooltip is the last path segment of the URL; setProblem later replaces it with the
    // reason.
    setToolTip(item ? item->fileUrl.section(QLatin1Char('/'), -1) : QString());
}

void AttachmentTile::setPicture(const QImage &picture)
{
    image = picture;
    // A picture clears any earlier problem, so the broken icon no longer shows.
    trouble.clear();
    update();
}

void AttachmentTile::setProblem(const QString &reason)
{
    trouble = reason;
    setToolTip(reason);
    update();
}

void AttachmentTile::paintEvent(QPaintEvent *event)
{
    Kit::TapArea::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(cardRect()).adjusted(1, 1, -1, -1);
    if (item && item->isImage) {
        // Until a picture arrives an image tile stays blank; only a reported problem draws the
        // broken icon.
        if (image.isNull()) {
            if (!trouble.isEmpty()) {
                const QRectF icon(r.center().x() - 20, r.center().y() - 20, 40, 40);
                Icons::paint(&p, QStringLiteral("broken_image"), icon, QColor::fromRgba(AppTheme::textMuted));
            }
            return;
        }
        // Cover the tile: scale to the larger ratio and crop the overhang.
        const qreal s = std::max(r.width() / image.width(), r.height() / image.height());
        const QSizeF drawn(image.width() * s, image.height() * s);
        const QRectF target(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2, drawn.width(),
                            drawn.height());
        QPainterPath clip;
        // The clip radius is one less than the card's to match the 1 px inset of r.
        clip.addRoundedRect(r, radius() - 1, radius() - 1);
        p.setClipPath(clip);
        p.drawImage(target, image);
        return;
    }
    const QRectF icon(r.center().x() - 20, r.center().y() - 20, 40, 40);
    Icons::paint(&p, QStringLiteral("description"), icon, QColor::fromRgba(AppTheme::textMuted));
}

// ---- PictureDialog ----

PictureDialog::PictureDialog(const QImage &picture, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pictureDialog"));
    view = new ImageViewer(this);
    view->setObjectName(QStringLiteral("pictureViewer"));
    view->setImage(picture);
    // A click beside the picture closes the dialog just as the close button does.
    connect(view, &ImageViewer::clickedOutsideImage, this, [this] { OverlayHost::closeDialog(this); });
    close = new QToolButton(this);
    close->setObjectName(QStringLiteral("pictureClose"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor::fromRgba(AppTheme::white), 30));
    close->setIconSize(QSize(30, 30));
    close->setFixedSize(44, 44);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
}

void PictureDialog::setPicture(const QImage &picture)
{
    view->setImage(picture);
    // A picture arriving after a failure hides the problem card again.
    if (trouble)
        trouble->hide();
}

void PictureDialog::setProblem(const QString &reason)
{
    // The problem card is built on first use and reused afterwards.
    if (!trouble) {
        trouble = new Kit::Card(this, 16);
        trouble->setObjectName(QStringLiteral("pictureProblem"));
        troubleText = new Kit::Text(QString(), AppTheme::strong, trouble);
        troubleText->setAlignment(Qt::AlignCenter);
        troubleText->setWordWrap(true);
        trouble->column()->addWidget(troubleText);
    }
    troubleText->setText(reason);
    placeProblem();
    trouble->show();
    // The card is created after the button, so the button is raised back over it.
    close->raise();
}

void PictureDialog::placeProblem()
{
    if (!trouble)
        return;
    // As wide as the words need, within the dialog; in its middle.
    const int room = qMax(120, width() - 48);
    const int wide = qMin(room, trouble->sizeHint().width());
    // Falls back to the size hint when the card reports no height for the width.
    const int high = trouble->heightForWidth(wide) > 0 ? trouble->heightForWidth(wide) : trouble->sizeHint().height();
    trouble->setGeometry((width() - wide) / 2, (height() - high) / 2, wide, high);
}

QString PictureDialog::problem() const
{
    // Empty when no problem card exists or a later picture has hidden it.
    return trouble && !trouble->isHidden() ? troubleText->text() : QString();
}

void PictureDialog::resizeEvent(QResizeEvent *)
{
    // The viewer fills the dialog and the close button sits in the top right corner.
    view->setGeometry(rect());
    placeProblem();
    close->move(width() - close->width(), 0);
    close->raise();
}

// ---- AttachmentPictures ----

AttachmentPictures::AttachmentPictures(PatientRecordStore *records, QObject *parent) : QObject(parent), store(records) { }

namespace {
// The picture of url, or why there is none, to what shows it (a tile, the opened picture).
template <class Target>
void deliverPictureTo(AttachmentPictures *pictures, Target *target, const QString &url)
{
    // Scoped to target, so Qt drops the connection when the target is destroyed; every arrival
    // reaches it, and the url comparison keeps only its own.
    QObject::connect(pictures, &AttachmentPictures::arrived, target, [target, url](const QString &u, const QImage &picture) {
        if (u == url)
            target->setPicture(picture);
    });
    QObject::connect(pictures, &AttachmentPictures::failed, target, [target, url](const QString &u, const QString &reason) {
        if (u == url)
            target->setProblem(reason);
    });
}
} // namespace

void AttachmentPictures::fill(AttachmentTile *tile)
{
    if (!tile || !tile->attachment() || !tile->attachment()->isImage)
        return;
    const QString url = tile->attachment()->fileUrl;
    // A cached picture is set at once, with no connections made.
    if (held.contains(url)) {
        tile->setPicture(held.value(url));
        return;
    }
    // Connected before fetch, so the result is caught whether fetch starts a download or one is
    // already running for this URL.
    deliverPictureTo(this, tile, url);
    fetch(url);
}

void AttachmentPictures::fetch(const QString &url)
{
    // Empty, cached and in-flight URLs start nothing; targets waiting on an in-flight URL still
    // get its signals.
    if (url.isEmpty() || held.contains(url) || fetching.contains(url))
        return;
    // The task is not kept; its result reaches callers only through arrived and failed.
    load(url);
}

// url is taken by value so it stays valid across the suspensions.
QCoro::Task<> AttachmentPictures::load(QString url)
{
    if (!store)
        co_return;
    fetching.insert(url);
    // The object may be destroyed while awaiting; self tells whether members may still be touched.
    QPointer<AttachmentPictures> self(this);
    auto task = store->file(url);
    const ReadResult<QByteArray> bytes = co_await std::move(task);
    QImage image;
    // A failed read skips decoding and leaves the image null.
    if (bytes && self) {
        // A large photo takes long enough to freeze the window: decoded on a worker.
        auto decoding = decodePicture(*bytes);
        image = co_await std::move(decoding);
    }
    if (!self)
        co_return;
    fetching.remove(url);
    // Not held when it fails, so a later list asks again; its tiles say why meanwhile.
    if (image.isNull()) {
        // Gives the store's error when the read failed, or a fixed message when bytes arrived but
        // did not decode.
        emit failed(url, bytes ? QStringLiteral("This file is no picture that can be shown.") : bytes.error);
        co_return;
    }
    held.insert(url, image);
    emit arrived(url, image);
}

PictureDialog *AttachmentPictures::open(OverlayHost *overlays, const QString &url)
{
    if (!overlays)
        return nullptr;
    // Opens at once with the cached picture, or with a null image while the download runs.
    auto *dialog = new PictureDialog(held.value(url));
    OverlayHost::Options options = OverlayHost::dialogOptions(true);
    options.insets = QMargins(10, 10, 10, 10);
    (void)overlays->show<bool>(dialog, options);
    // Only an uncached picture needs the signal hookup and a fetch.
    if (!held.contains(url)) {
        deliverPictureTo(this, dialog, url);
        fetch(url);
    }
    return dialog;
}

// ---- PhotoPick ----

PhotoPick::PhotoPick(FilePicker *picker, QWidget *parent, int quality, std::function<void()> preparing)
    : state(std::make_shared<State>())
{
    // Without a picker the pick is done at once with an empty path.
    if (!picker) {
        state->done = true;
        return;
    }
    // The picker answers through a callback, at once or later.
    picker->pickPhoto(
        parent, quality,
        [s = state](const QString &path) {
            // Only the first answer counts; later ones are ignored.
            if (s->done)
                return;
            s->path = path;
            s->done = true;
            // std::exchange clears the stored handle before resuming, so a waiting coroutine is
            // resumed at most once.
            if (auto h = std::exchange(s->waiter, {}))
                h.resume();
        },
        [preparing = std::move(preparing)](const QString &) {
            if (preparing)
                preparing();
        });
}

// ---- UploadProgress ----

UploadProgress::UploadProgress(const QColor &color, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("uploadProgress"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new Spinner(color, 36, 3.5, this), 0, Qt::AlignHCenter);
    line = new Kit::Text(preparingText(), AppTheme::strong, this);
    line->setObjectName(QStringLiteral("uploadProgressText"));
    line->setColor(color);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line, 0, Qt::AlignHCenter);
}

QString UploadProgress::preparingText()
{
    return QStringLiteral("Preparing the photo…");
}

QString UploadProgress::sendingText(qint64 sent, qint64 total)
{
    if (total <= 0)
        return QStringLiteral("Uploading…");
    // Clamped to 0..100: 30 of 120 gives 25, and a sent count above the total still reads 100.
    const qint64 percent = qBound(qint64(0), sent * 100 / total, qint64(100));
    return QStringLiteral("Uploading… %1 %").arg(percent);
}

void UploadProgress::setText(const QString &words)
{
    line->setText(words);
}

QString UploadProgress::text() const
{
    return line->text();
}

// ---- decoding ----

QCoro::Task<QImage> decodePicture(QByteArray bytes)
{
    // The bytes are moved into the worker's lambda; the coroutine resumes with the decoded image
    // once the worker returns.
    auto decoding = QtConcurrent::run([bytes = std::move(bytes)] { return PictureDecoding::attachment(bytes); });
    co_return co_await std::move(decoding);
}

// ---- AttachmentGrid ----

AttachmentGrid::AttachmentGrid(AppContext *context, const QString &emptyText, int spacing, bool scrolls, QWidget *parent)
    : QWidget(parent), ctx(context), noneText(emptyText)
{
    setObjectName(QStringLiteral("attachmentGrid"));
    // The cache is a child of the grid; without a context its store is null and its load returns
    // at once.
    held = new AttachmentPictures(context ? context->store<PatientRecordStore>() : nullptr, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    state = new Kit::SectionState(this);
    column->addWidget(state, 1);
    grid = new QWidget;
    grid->setObjectName(QStringLiteral("reportsGrid"));
    grid->setAutoFillBackground(false);
    flow = new FlowLayout(grid, spacing, spacing);
    flow->setContentsMargins(0, 0, 0, 0);
    if (scrolls) {
        auto *scroll = new QScrollArea;
        // Widget-resizable with no horizontal scrolling, so the flow wraps tiles to the width and
        // only scrolls vertically.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setProperty("kitScroll", true);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(grid);
        state->setContent(scroll);
    } else {
        state->setContent(grid);
    }
    connect(state, &Kit::SectionState::retryRequested, this, [this] { load(); });
    // Shows the initial state of listed before any load.
    showFiles();
}

QCoro::Task<> AttachmentGrid::load()
{
    QPointer<AttachmentGrid> self(this);
    PatientRecordStore *store = ctx ? ctx->store<PatientRecordStore>() : nullptr;
    // Without a store or a patient id nothing loads and the shown state stays as it was.
    if (!store || patientId.isEmpty())
        co_return;
    // Each load takes a fresh stamp; its result is applied only if stamp.isCurrent() still holds
    // after the await.
    const RequestTicket::Stamp stamp = ticket.take();
    listed.startLoading();
    showFiles();
    auto task = store->attachments(patientId);
    const ReadResult<QList<PatientAttachmentPtr>> list = co_await std::move(task);
    // Dropped if the grid was destroyed or the stamp is no longer current.
    if (!self || !stamp.isCurrent())
        co_return;
    if (list) {
        listed.succeed(*list);
        placeTiles();
    } else {
        listed.fail(readFailedText);
    }
    showFiles();
}

void AttachmentGrid::showFiles()
{
    // A failure is never shown as "no files", and no files are never shown as a failure.
    if (listed.hasValue() && listed.value().isEmpty()) {
        if (listed.isFailed())
            state->showFailed(listed.error());
        else
            state->showEmpty(QStringLiteral("image_not_supported"), noneText);
        return;
    }
    // Every other case, such as loading, a failure with no list, or a non-empty list, is left to
    // SectionState.
    state->show(listed);
}

void AttachmentGrid::placeTiles()
{
    // Old tiles leave the flow and are deleted later; their connections go with them.
    for (AttachmentTile *tile : std::as_const(tileList)) {
        flow->removeWidget(tile);
        tile->deleteLater();
    }
    tileList.clear();
    for (const PatientAttachmentPtr &a : listed.value()) {
        if (!a)
            continue;
        auto *tile = new AttachmentTile(a, grid);
        flow->addWidget(tile);
        tile->show();
        tileList.append(tile);
        if (!a->isImage)
            continue;
        const QString url = a->fileUrl;
        // The URL is captured, not the tile, so a click opens whatever is cached or fetched for
        // that file.
        connect(tile, &Kit::TapArea::clicked, this, [this, url] {
            if (ctx)
                held->open(ctx->overlays(), url);
        });
        // Sets the cached picture or starts the download for this tile.
        held->fill(tile);
    }
}
