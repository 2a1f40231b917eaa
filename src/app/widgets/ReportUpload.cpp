#include "widgets/ReportUpload.h"

#include "AppContext.h"
#include "engine/PluginRegistry.h"
#include "kit/Notice.h"
#include "models/DisplayText.h"
#include "platform/FilePicker.h"
#include "platform/PlatformPlugins.h"
#include "providers/PatientRecordStore.h"
#include "services/WriteResult.h"
#include "widgets/AttachmentViews.h"

#include <QPointer>

#include <memory>

namespace {
constexpr int shortNoticeMs = 4000;
// The unconfirmed text asks the user to check: it stays long enough to be read.
constexpr int longNoticeMs = 8000;
} // namespace

QCoro::Task<ReportUpload::Outcome> uploadReport(AppContext *context, QWidget *window, AttachmentGrid *shownGrid,
                                                ReportUpload upload)
{
    using Outcome = ReportUpload::Outcome;
    QPointer<AppContext> ctx(context);
    QPointer<AttachmentGrid> grid(shownGrid);
    FilePicker *picker = ctx && ctx->plugins() ? ctx->plugins()->get<FilePicker>(PluginNames::filePicker) : nullptr;
    PatientRecordStore *store = ctx ? ctx->store<PatientRecordStore>() : nullptr;
    const QString patientId = grid ? grid->patient() : QString();
    if (!picker || !store || patientId.isEmpty())
        co_return Outcome::NothingPicked;
    // Recoding a large photo takes a while before the upload: the progress shows from the start.
    auto shown = std::make_shared<bool>(false);
    const auto showPreparing = [shown, progress = upload.progress] {
        if (*shown)
            return;
        *shown = true;
        if (progress)
            progress(UploadProgress::preparingText());
    };
    PhotoPick pick(picker, window, upload.photoQuality, showPreparing);
    const QString path = co_await pick;
    if (path.isEmpty()) {
        if (*shown && upload.done)
            upload.done();
        co_return Outcome::NothingPicked;
    }
    showPreparing();
    QPointer<PatientRecordStore> records(store);
    // The files the user sees: one the records show besides them after a lost answer is this one.
    std::optional<QList<PatientAttachmentPtr>> seen;
    if (grid && grid->files().hasValue())
        seen = grid->files().value();
    auto task = records->upload(
        patientId, path, upload.title, upload.visitId,
        [progress = upload.progress](qint64 sent, qint64 total) {
            if (progress)
                progress(UploadProgress::sendingText(sent, total));
        },
        std::move(seen));
    const PatientRecordStore::Upload stored = co_await std::move(task);
    if (upload.done)
        upload.done();
    using Check = WriteResult::Check;
    const Outcome outcome = stored                                    ? Outcome::Stored
                            : !stored.write.unconfirmed()             ? Outcome::Failed
                            : stored.write.check == Check::NotSaved   ? Outcome::Failed
                                                                      : Outcome::MaybeStored;
    if (ctx) {
        if (stored.write.unconfirmed()) {
            // What reading the patient's files back found, said in its own words.
            const QString said = stored.write.message.isEmpty() ? ApiText::unconfirmed : DisplayText::cleaned(stored.write.message);
            Kit::notify(ctx->snackBars(), said, outcome == Outcome::Stored ? Kit::Tone::Success : Kit::Tone::Error, longNoticeMs);
        } else if (outcome == Outcome::Stored) {
            Kit::notify(ctx->snackBars(), ReportUpload::uploadedText, Kit::Tone::Success, shortNoticeMs);
        } else {
            Kit::notify(ctx->snackBars(), ReportUpload::failedText, Kit::Tone::Error, shortNoticeMs);
        }
    }
    // The list shows the file that arrived, or may have.
    if (grid && outcome != Outcome::Failed)
        grid->load();
    co_return outcome;
}
