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
    auto task = records->upload(patientId, path, upload.title, upload.visitId, [progress = upload.progress](qint64 sent, qint64 total) {
        if (progress)
            progress(UploadProgress::sendingText(sent, total));
    });
    const PatientRecordStore::Upload stored = co_await std::move(task);
    if (upload.done)
        upload.done();
    const Outcome outcome = stored ? Outcome::Stored : stored.write.unconfirmed() ? Outcome::MaybeStored : Outcome::Failed;
    if (ctx) {
        switch (outcome) {
        case Outcome::Stored:
            Kit::notify(ctx->snackBars(), ReportUpload::uploadedText, Kit::Tone::Success, shortNoticeMs);
            break;
        case Outcome::MaybeStored:
            Kit::notify(ctx->snackBars(), stored.write.message.isEmpty() ? ApiText::unconfirmed : DisplayText::cleaned(stored.write.message),
                        Kit::Tone::Error, longNoticeMs);
            break;
        default: Kit::notify(ctx->snackBars(), ReportUpload::failedText, Kit::Tone::Error, shortNoticeMs); break;
        }
    }
    // A lost answer may have stored the file: the list shows whether it did.
    if (grid && outcome != Outcome::Failed)
        grid->load();
    co_return outcome;
}
