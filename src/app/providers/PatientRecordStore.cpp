/*
 * Passes patient file reads and downloads through to ApiService and FileDownload, and wraps
 * uploads so a lost answer can still be settled. An upload first notes the file URLs the patient
 * already has, taken from the caller's shown list or from a fresh read. Then it sends the file.
 * When the answer is unconfirmed, WriteCheck runs newRecordFile, which reads the list again and
 * takes the first file whose URL is not in that earlier set as this upload's. attachmentsChanged
 * is emitted only when the upload ends accepted with an attachment.
 */
#include "providers/PatientRecordStore.h"

#include "providers/WriteCheck.h"
#include "services/ApiService.h"
#include "services/FileDownload.h"

#include <QJsonValue>
#include <QPointer>
#include <QSet>

#include <memory>

QCoro::Task<ReadResult<QList<PatientAttachmentPtr>>> PatientRecordStore::attachments(QString patientId)
{
    auto task = ApiService::getPatientAttachments(patientId);
    co_return co_await std::move(task);
}

namespace {

// Null entries are skipped; the URL is a file's identity here, so two files with one URL count
// once.
QSet<QString> recordFileUrls(const QList<PatientAttachmentPtr> &files)
{
    QSet<QString> urls;
    for (const PatientAttachmentPtr &a : files)
        if (a)
            urls.insert(a->fileUrl);
    return urls;
}

} // namespace

QCoro::Task<PatientRecordStore::Upload> PatientRecordStore::upload(QString patientId, QString filePath, QString title,
                                                                   std::optional<QString> visitId,
                                                                   ApiService::UploadProgress progress,
                                                                   std::optional<QList<PatientAttachmentPtr>> shown)
{
    QPointer<PatientRecordStore> self(this);
    // What the patient had before: a file the records show besides these is this upload's.
    std::optional<QSet<QString>> before;
    if (shown) {
        before = recordFileUrls(*shown);
    } else {
        // A failed read leaves before unset, so a later check answers nullopt.
        auto listing = ApiService::getPatientAttachments(patientId);
        const ReadResult<QList<PatientAttachmentPtr>> listed = co_await std::move(listing);
        if (!self)
            co_return Upload{WriteResult::failed(ApiText::refused), nullptr};
        if (listed)
            before = recordFileUrls(*listed);
    }
    auto task = ApiService::uploadPatientAttachment(patientId, filePath, title, visitId, std::move(progress));
    // Awaited into a named local: GCC 12 destroys a temporary inside a co_await expression twice.
    WriteResult written = co_await std::move(task);
    Upload stored{std::move(written), nullptr};
    if (stored.write.accepted) {
        // A reply without a readable attachment leaves it null, so the Upload reads false even
        // though the write was accepted.
        if (auto attachment = PatientAttachment::fromJson(stored.write.reply.value(QStringLiteral("attachment"))))
            stored.attachment = *attachment;
    }
    if (self && stored.write.unconfirmed()) {
        // Shared so the judge's copies and this coroutine see the same found file after the check.
        auto found = std::make_shared<PatientAttachmentPtr>();
        auto confirming = WriteCheck::confirmed(clinic(), std::move(stored.write), [patientId, before, found] {
            return newRecordFile(patientId, before, found);
        });
        stored.write = co_await std::move(confirming);
        stored.attachment = stored.write.accepted ? *found : nullptr;
    }
    if (stored && self)
        emit self->attachmentsChanged(patientId);
    co_return stored;
}

QCoro::Task<std::optional<bool>> PatientRecordStore::newRecordFile(QString patientId, std::optional<QSet<QString>> before,
                                                                   std::shared_ptr<PatientAttachmentPtr> found)
{
    auto listing = ApiService::getPatientAttachments(patientId);
    const ReadResult<QList<PatientAttachmentPtr>> listed = co_await std::move(listing);
    if (!listed || !before)
        co_return std::nullopt;
    // The first URL not seen before wins: before {a,b}, now {a,b,c} finds c.
    for (const PatientAttachmentPtr &a : *listed)
        if (a && !before->contains(a->fileUrl)) {
            *found = a;
            co_return true;
        }
    co_return false;
}

QCoro::Task<ReadResult<QByteArray>> PatientRecordStore::file(QString url)
{
    auto task = FileDownload::fetch(url);
    co_return co_await std::move(task);
}
