#include "widgets/AttachmentViews.h"

#include "platform/FilePicker.h"
#include "providers/PatientRecordStore.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/ImageViewer.h"
#include "toolkit/OverlayHost.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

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
    setToolTip(item ? item->fileUrl.section(QLatin1Char('/'), -1) : QString());
}

void AttachmentTile::setPicture(const QImage &picture)
{
    image = picture;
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
        if (image.isNull())
            return;
        // Cover the tile: scale to the larger ratio and crop the overhang.
        const qreal s = std::max(r.width() / image.width(), r.height() / image.height());
        const QSizeF drawn(image.width() * s, image.height() * s);
        const QRectF target(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2, drawn.width(),
                            drawn.height());
        QPainterPath clip;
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
}

void PictureDialog::resizeEvent(QResizeEvent *)
{
    view->setGeometry(rect());
    close->move(width() - close->width(), 0);
    close->raise();
}

// ---- AttachmentPictures ----

AttachmentPictures::AttachmentPictures(PatientRecordStore *records, QObject *parent) : QObject(parent), store(records) { }

void AttachmentPictures::fill(AttachmentTile *tile)
{
    if (!tile || !tile->attachment() || !tile->attachment()->isImage)
        return;
    const QString url = tile->attachment()->fileUrl;
    if (held.contains(url)) {
        tile->setPicture(held.value(url));
        return;
    }
    connect(this, &AttachmentPictures::arrived, tile, [tile, url](const QString &u, const QImage &picture) {
        if (u == url)
            tile->setPicture(picture);
    });
    fetch(url);
}

void AttachmentPictures::fetch(const QString &url)
{
    if (url.isEmpty() || held.contains(url) || fetching.contains(url))
        return;
    load(url);
}

QCoro::Task<> AttachmentPictures::load(QString url)
{
    if (!store)
        co_return;
    fetching.insert(url);
    QPointer<AttachmentPictures> self(this);
    auto task = store->file(url);
    const std::optional<QByteArray> bytes = co_await std::move(task);
    if (!self)
        co_return;
    fetching.remove(url);
    // A file that is no picture leaves its tile blank; a later list asks again.
    const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
    if (image.isNull())
        co_return;
    held.insert(url, image);
    emit arrived(url, image);
}

PictureDialog *AttachmentPictures::open(OverlayHost *overlays, const QString &url)
{
    if (!overlays)
        return nullptr;
    auto *dialog = new PictureDialog(held.value(url));
    OverlayHost::Options options = OverlayHost::dialogOptions(true);
    options.insets = QMargins(10, 10, 10, 10);
    (void)overlays->show<bool>(dialog, options);
    if (!held.contains(url)) {
        connect(this, &AttachmentPictures::arrived, dialog, [dialog, url](const QString &u, const QImage &picture) {
            if (u == url)
                dialog->setPicture(picture);
        });
        fetch(url);
    }
    return dialog;
}

// ---- PhotoPick ----

PhotoPick::PhotoPick(FilePicker *picker, QWidget *parent, int quality) : state(std::make_shared<State>())
{
    if (!picker) {
        state->done = true;
        return;
    }
    // The picker answers through a callback, at once or later.
    picker->pickPhoto(parent, quality, [s = state](const QString &path) {
        if (s->done)
            return;
        s->path = path;
        s->done = true;
        if (auto h = std::exchange(s->waiter, {}))
            h.resume();
    });
}
