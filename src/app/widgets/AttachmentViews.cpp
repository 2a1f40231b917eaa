#include "widgets/AttachmentViews.h"

#include "platform/FilePicker.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/ImageViewer.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/PictureDecoding.h"
#include "toolkit/Spinner.h"

#include <QPainter>
#include <QPainterPath>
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
    setToolTip(item ? item->fileUrl.section(QLatin1Char('/'), -1) : QString());
}

void AttachmentTile::setPicture(const QImage &picture)
{
    image = picture;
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
    if (trouble)
        trouble->hide();
}

void PictureDialog::setProblem(const QString &reason)
{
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
    close->raise();
}

void PictureDialog::placeProblem()
{
    if (!trouble)
        return;
    // As wide as the words need, within the dialog; in its middle.
    const int room = qMax(120, width() - 48);
    const int wide = qMin(room, trouble->sizeHint().width());
    const int high = trouble->heightForWidth(wide) > 0 ? trouble->heightForWidth(wide) : trouble->sizeHint().height();
    trouble->setGeometry((width() - wide) / 2, (height() - high) / 2, wide, high);
}

QString PictureDialog::problem() const
{
    return trouble && !trouble->isHidden() ? troubleText->text() : QString();
}

void PictureDialog::resizeEvent(QResizeEvent *)
{
    view->setGeometry(rect());
    placeProblem();
    close->move(width() - close->width(), 0);
    close->raise();
}

// ---- PhotoPick ----

PhotoPick::PhotoPick(FilePicker *picker, QWidget *parent, int quality, std::function<void()> preparing)
    : state(std::make_shared<State>())
{
    if (!picker) {
        state->done = true;
        return;
    }
    // The picker answers through a callback, at once or later.
    picker->pickPhoto(
        parent, quality,
        [s = state](const QString &path) {
            if (s->done)
                return;
            s->path = path;
            s->done = true;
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
    const qint64 percent = qBound(qint64(0), sent * 100 / total, qint64(100));
    return QStringLiteral("Uploading… %1 %").arg(percent);
}

void UploadProgress::preparing()
{
    line->setText(preparingText());
}

void UploadProgress::sending(qint64 sent, qint64 total)
{
    line->setText(sendingText(sent, total));
}

QString UploadProgress::text() const
{
    return line->text();
}

// ---- decoding ----

QCoro::Task<QImage> decodePicture(QByteArray bytes)
{
    auto decoding = QtConcurrent::run([bytes = std::move(bytes)] { return PictureDecoding::attachment(bytes); });
    co_return co_await std::move(decoding);
}
