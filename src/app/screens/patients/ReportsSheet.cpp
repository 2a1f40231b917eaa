/*
 * Builds a patient's "Reports & Photos" card and runs its upload. The card is a sheet header with
 * an Upload Report button, above an AttachmentGrid bound to the patient's id. open() shows the
 * card through the context's overlay host and then reads the list. upload() hands the grid to the
 * upload flow. The flow's progress callback sets the uploading flag, disables the button and shows
 * the flow's words as the grid's loading state. Its done callback undoes all three and shows the
 * files again. While the flag is set, the loading, failed and empty queries all read false.
 */
#include "screens/patients/ReportsSheet.h"

#include "AppContext.h"
#include "kit/Kit.h"
#include "toolkit/OverlayHost.h"
#include "widgets/AttachmentViews.h"
#include "widgets/ReportUpload.h"

#include <QVBoxLayout>

ReportsSheet::ReportsSheet(AppContext *context, PatientPtr shownPatient, QWidget *parent)
    : Kit::Card(parent, 20), ctx(context), patient(std::move(shownPatient))
{
    setObjectName(QStringLiteral("reportsSheet"));
    // A null patient becomes an empty Patient, so the grid's setPatientId below never dereferences
    // null.
    if (!patient)
        patient = std::make_shared<Patient>();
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

    files = new AttachmentGrid(context, QStringLiteral("No reports or photos found."), 10, true, this);
    files->setPatientId(patient->id);
    column->addWidget(files, 1);
}

ReportsSheet *ReportsSheet::open(AppContext *ctx, PatientPtr patient)
{
    // Without a context or an overlay host, no sheet is created and the caller gets null.
    if (!ctx || !ctx->overlays())
        return nullptr;
    auto *sheet = new ReportsSheet(ctx, std::move(patient));
    const OverlayHost::Options options = OverlayHost::draggableSheetOptions(0.75, 0.5, 0.95);
    (void)ctx->overlays()->show<bool>(sheet, options);
    // The list is read only after the sheet is on show.
    sheet->files->load();
    return sheet;
}

// The grid section's loading state also carries the upload progress, so each query is masked by
// the uploading flag to report only the list's own state.
bool ReportsSheet::isLoading() const { return !uploading && files->section()->state() == Kit::SectionState::State::Loading; }
bool ReportsSheet::isFailed() const { return !uploading && files->section()->state() == Kit::SectionState::State::Failed; }
bool ReportsSheet::isEmpty() const { return !uploading && files->section()->state() == Kit::SectionState::State::Empty; }
QList<AttachmentTile *> ReportsSheet::tiles() const { return files->tiles(); }
Kit::EmptyState *ReportsSheet::failedView() const { return files->section()->failedState(); }
// The loading words are the upload's progress only while uploading; otherwise the text is empty.
QString ReportsSheet::progressText() const { return uploading ? files->section()->loadingWords()->text() : QString(); }

QCoro::Task<> ReportsSheet::upload()
{
    // The sheet can be closed and deleted while the flow awaits, so both callbacks go through this
    // guard and do nothing once it is null.
    QPointer<ReportsSheet> self(this);
    ReportUpload flow;
    flow.title = uploadTitle;
    flow.photoQuality = photoQuality;
    // In place of the tiles, and no second upload meanwhile.
    flow.progress = [self](const QString &words) {
        if (!self)
            return;
        self->uploading = true;
        self->uploadAction->setEnabled(false);
        self->files->section()->showLoading(words);
    };
    flow.done = [self] {
        if (!self)
            return;
        self->uploading = false;
        self->uploadAction->setEnabled(true);
        self->files->showFiles();
    };
    // The grid is passed in so the flow can drive its section; the callbacks above restore it.
    auto uploading = uploadReport(ctx, window(), files, std::move(flow));
    co_await std::move(uploading);
}
