#include "screens/patients/ReportsSheet.h"

#include "AppContext.h"
#include "engine/PluginRegistry.h"
#include "kit/Kit.h"
#include "platform/FilePicker.h"
#include "platform/PlatformPlugins.h"
#include "providers/PatientRecordStore.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"
#include "toolkit/Spinner.h"
#include "widgets/AttachmentViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString uploadedText = QStringLiteral("Uploaded successfully!");
const QString uploadFailedText = QStringLiteral("Upload failed.");
const QString readFailedText = QStringLiteral("Could not load the reports and photos. Check the connection and try again.");
constexpr int snackMs = 4000;

} // namespace

ReportsSheet::ReportsSheet(AppContext *context, PatientPtr shownPatient, QWidget *parent)
    : Kit::Card(parent, 20), ctx(context), patient(std::move(shownPatient))
{
    setObjectName(QStringLiteral("reportsSheet"));
    if (!patient)
        patient = std::make_shared<Patient>();
    if (ctx)
        store = ctx->store<PatientRecordStore>();
    QVBoxLayout *column = Kit::Card::column();
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("attach_file"), QColor::fromRgba(AppTheme::secondary), 24));
    head->addWidget(icon);
    auto *title = new Kit::ElidedLabel(QStringLiteral("Reports & Photos"), AppTheme::cardTitle, Kit::Tone::Normal, this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    head->addWidget(title, 1);
    uploadAction = new Kit::Button(QStringLiteral("Upload Report"), Kit::Button::Variant::Filled, this);
    uploadAction->setObjectName(QStringLiteral("uploadReport"));
    uploadAction->setIconName(QStringLiteral("upload"));
    uploadAction->setSize(Kit::Button::Size::Small);
    head->addWidget(uploadAction);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeIcon"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor::fromRgba(AppTheme::textMuted), 22));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    head->addWidget(close);
    column->addLayout(head);
    connect(close, &QToolButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    connect(uploadAction, &QPushButton::clicked, this, [this] { upload(); });

    states = new QStackedWidget(this);
    auto *loading = new QWidget(states);
    auto *lv = new QVBoxLayout(loading);
    auto *spinner = new Spinner(QColor::fromRgba(AppTheme::primary), 32, 3, loading);
    spinner->setObjectName(QStringLiteral("reportsSpinner"));
    lv->addWidget(spinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    lv->addStretch(1);
    states->addWidget(loading);
    states->addWidget(new Kit::EmptyState(QStringLiteral("image_not_supported"), QStringLiteral("No reports or photos found."),
                                          {}, states));
    failed = new Kit::EmptyState(QStringLiteral("error_outline"), readFailedText, {}, states);
    failed->setObjectName(QStringLiteral("reportsFailed"));
    failed->setAction(QStringLiteral("Retry"), [this] { fetchAttachments(); });
    states->addWidget(failed);
    auto *scroll = new QScrollArea(states);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("kitScroll", true);
    scroll->viewport()->setAutoFillBackground(false);
    grid = new QWidget(scroll);
    grid->setAutoFillBackground(false);
    grid->setObjectName(QStringLiteral("reportsGrid"));
    flow = new FlowLayout(grid, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(grid);
    states->addWidget(scroll);
    auto *uploading = new QWidget(states);
    auto *uv = new QVBoxLayout(uploading);
    progress = new UploadProgress(QColor::fromRgba(AppTheme::primary), uploading);
    uv->addWidget(progress, 0, Qt::AlignHCenter | Qt::AlignTop);
    uv->addStretch(1);
    states->addWidget(uploading);
    states->setCurrentIndex(Loading);
    column->addWidget(states, 1);
}

ReportsSheet *ReportsSheet::open(AppContext *ctx, PatientPtr patient)
{
    if (!ctx || !ctx->overlays())
        return nullptr;
    auto *sheet = new ReportsSheet(ctx, std::move(patient));
    OverlayHost::Options options = OverlayHost::bottomSheetOptions(0.75);
    options.maxHeightFactor = 0.95;
    (void)ctx->overlays()->show<bool>(sheet, options);
    sheet->fetchAttachments();
    return sheet;
}

bool ReportsSheet::isLoading() const { return states->currentIndex() == Loading; }
bool ReportsSheet::isFailed() const { return states->currentIndex() == Failed; }
bool ReportsSheet::isEmpty() const { return states->currentIndex() == Empty; }
bool ReportsSheet::isUploading() const { return states->currentIndex() == Uploading; }

QCoro::Task<> ReportsSheet::fetchAttachments()
{
    QPointer<ReportsSheet> self(this);
    if (!store)
        co_return;
    const RequestTicket::Stamp stamp = ticket.take();
    states->setCurrentIndex(Loading);
    auto task = store->attachments(patient->id);
    const ReadResult<QList<PatientAttachmentPtr>> list = co_await std::move(task);
    if (!self || !stamp.isCurrent())
        co_return;
    // A failed read is said as such, never shown as "no reports".
    if (list) {
        showList(*list);
    } else {
        settled = Failed;
        states->setCurrentIndex(Failed);
    }
}

void ReportsSheet::showList(const QList<PatientAttachmentPtr> &list)
{
    for (AttachmentTile *tile : std::as_const(tileList)) {
        flow->removeWidget(tile);
        tile->deleteLater();
    }
    tileList.clear();
    for (const PatientAttachmentPtr &a : list) {
        if (!a)
            continue;
        auto *tile = new AttachmentTile(a, grid);
        flow->addWidget(tile);
        tile->show();
        tileList.append(tile);
        if (!a->isImage)
            continue;
        const QString url = a->fileUrl;
        connect(tile, &Kit::TapArea::clicked, this, [this, url] { openPicture(url); });
        if (pictures.contains(url))
            tile->setPicture(pictures.value(url));
        else
            fetchPicture(url);
    }
    settled = tileList.isEmpty() ? Empty : Grid;
    states->setCurrentIndex(settled);
}

QCoro::Task<> ReportsSheet::fetchPicture(QString url)
{
    if (!store || fetching.contains(url))
        co_return;
    fetching.insert(url);
    QPointer<ReportsSheet> self(this);
    auto task = store->file(url);
    const ReadResult<QByteArray> bytes = co_await std::move(task);
    QImage image;
    if (bytes) {
        auto decoding = decodePicture(*bytes);
        image = co_await std::move(decoding);
    }
    if (!self)
        co_return;
    fetching.remove(url);
    // A picture that cannot be fetched or read shows why on its tile.
    if (image.isNull()) {
        const QString reason = bytes ? QStringLiteral("This file is no picture that can be shown.") : bytes.error;
        for (AttachmentTile *tile : std::as_const(tileList))
            if (tile->attachment() && tile->attachment()->fileUrl == url)
                tile->setProblem(reason);
        co_return;
    }
    pictures.insert(url, image);
    for (AttachmentTile *tile : std::as_const(tileList))
        if (tile->attachment() && tile->attachment()->fileUrl == url)
            tile->setPicture(image);
}

void ReportsSheet::openPicture(const QString &url)
{
    if (!ctx || !ctx->overlays())
        return;
    auto *dialog = new PictureDialog(pictures.value(url));
    OverlayHost::Options options = OverlayHost::dialogOptions(true);
    options.insets = QMargins(10, 10, 10, 10);
    (void)ctx->overlays()->show<bool>(dialog, options);
    if (!pictures.contains(url)) {
        QPointer<PictureDialog> shown(dialog);
        QPointer<ReportsSheet> self(this);
        // Shown as soon as it comes; the tiles' fetch fills the cache too.
        [](QPointer<ReportsSheet> sheet, QPointer<PictureDialog> view, QString address) -> QCoro::Task<> {
            if (!sheet || !sheet->store)
                co_return;
            auto task = sheet->store->file(address);
            const ReadResult<QByteArray> bytes = co_await std::move(task);
            QImage image;
            if (bytes) {
                auto decoding = decodePicture(*bytes);
                image = co_await std::move(decoding);
            }
            if (!view)
                co_return;
            if (!image.isNull())
                view->setPicture(image);
            else
                view->setProblem(bytes ? QStringLiteral("This file is no picture that can be shown.") : bytes.error);
        }(self, shown, url);
    }
}

QCoro::Task<> ReportsSheet::upload()
{
    QPointer<ReportsSheet> self(this);
    QPointer<AppContext> context = ctx;
    QPointer<PatientRecordStore> records = store;
    FilePicker *picker = ctx && ctx->plugins() ? ctx->plugins()->get<FilePicker>(PluginNames::filePicker) : nullptr;
    if (!picker || !records)
        co_return;
    // Recoding a large photo takes a while before the upload: the sheet says so from the start.
    const auto showProgress = [self] {
        if (!self)
            return;
        self->uploadAction->setEnabled(false);
        self->progress->preparing();
        self->states->setCurrentIndex(Uploading);
    };
    PhotoPick pick(picker, window(), photoQuality, showProgress);
    const QString path = co_await pick;
    if (!self)
        co_return;
    if (path.isEmpty()) {
        uploadAction->setEnabled(true);
        states->setCurrentIndex(settled);
        co_return;
    }
    if (!isUploading())
        showProgress();
    const QString patientId = patient->id;
    const QString title = uploadTitle;
    QPointer<UploadProgress> shown(progress);
    auto task = records->upload(patientId, path, title, std::nullopt, [shown](qint64 sent, qint64 total) {
        if (shown)
            shown->sending(sent, total);
    });
    const PatientRecordStore::Upload stored = co_await std::move(task);
    // The outcome is said even when the sheet was closed meanwhile: the file did or did not arrive.
    if (context && context->snackBars()) {
        if (stored)
            context->snackBars()->showMessage(uploadedText, {}, snackMs);
        else
            context->snackBars()->showMessage(uploadFailedText, Kit::toneColor(Kit::Tone::Error), snackMs);
    }
    if (!self)
        co_return;
    uploadAction->setEnabled(true);
    if (stored)
        fetchAttachments();
    else
        states->setCurrentIndex(settled);
}
