#include "screens/patients/ReportsSheet.h"

#include "AppContext.h"
#include "engine/PluginRegistry.h"
#include "kit/Kit.h"
#include "platform/FilePicker.h"
#include "platform/PlatformPlugins.h"
#include "providers/PatientRecordStore.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Spinner.h"
#include "widgets/AttachmentViews.h"

#include <QScrollArea>
#include <QStackedWidget>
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
    pictures = new AttachmentPictures(store, this);
    QVBoxLayout *column = Kit::Card::column();
    column->setSpacing(12);

    auto *header = new Kit::SheetHeader(QStringLiteral("Reports & Photos"), this);
    header->setIcon(QStringLiteral("attach_file"), QColor::fromRgba(AppTheme::secondary));
    uploadAction = new Kit::Button(QStringLiteral("Upload Report"), Kit::Button::Variant::Filled);
    uploadAction->setObjectName(QStringLiteral("uploadReport"));
    uploadAction->setIconName(QStringLiteral("upload"));
    uploadAction->setSize(Kit::Button::Size::Small);
    header->addAction(uploadAction);
    column->addWidget(header);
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
        pictures->fill(tile);
    }
    settled = tileList.isEmpty() ? Empty : Grid;
    states->setCurrentIndex(settled);
}

void ReportsSheet::openPicture(const QString &url)
{
    if (ctx)
        pictures->open(ctx->overlays(), url);
}

QCoro::Task<> ReportsSheet::upload()
{
    QPointer<ReportsSheet> self(this);
    QPointer<AppContext> context = ctx;
    QPointer<PatientRecordStore> records = store;
    FilePicker *picker = ctx && ctx->plugins() ? ctx->plugins()->get<FilePicker>(PluginNames::filePicker) : nullptr;
    if (!picker || !records)
        co_return;
    PhotoPick pick(picker, window(), photoQuality);
    const QString path = co_await pick;
    if (!self || path.isEmpty())
        co_return;
    states->setCurrentIndex(Loading);
    uploadAction->setEnabled(false);
    const QString patientId = patient->id;
    const QString title = uploadTitle;
    auto task = records->upload(patientId, path, title, std::nullopt);
    const PatientRecordStore::Upload stored = co_await std::move(task);
    // The outcome is said even when the sheet was closed meanwhile: the file did or did not arrive.
    if (context)
        Kit::notify(context->snackBars(), stored ? uploadedText : uploadFailedText,
                    stored ? Kit::Tone::Success : Kit::Tone::Error, snackMs);
    if (!self)
        co_return;
    uploadAction->setEnabled(true);
    if (stored)
        fetchAttachments();
    else
        states->setCurrentIndex(settled);
}
