#include "providers/PatientRecordStore.h"

#include "services/ApiService.h"
#include "services/FileDownload.h"

#include <QJsonValue>
#include <QPointer>

QCoro::Task<ReadResult<QList<PatientAttachmentPtr>>> PatientRecordStore::attachments(QString patientId)
{
    auto task = ApiService::getPatientAttachments(patientId);
    co_return co_await std::move(task);
}

QCoro::Task<PatientRecordStore::Upload> PatientRecordStore::upload(QString patientId, QString filePath, QString title,
                                                                   std::optional<QString> visitId,
                                                                   ApiService::UploadProgress progress)
{
    QPointer<PatientRecordStore> self(this);
    auto task = ApiService::uploadPatientAttachment(patientId, filePath, title, visitId, std::move(progress));
    // Awaited into a named local: GCC 12 destroys a temporary inside a co_await expression twice.
    WriteResult written = co_await std::move(task);
    Upload stored{std::move(written), nullptr};
    if (stored.write.accepted) {
        if (auto attachment = PatientAttachment::fromJson(stored.write.reply.value(QStringLiteral("attachment"))))
            stored.attachment = *attachment;
    }
    if (stored && self)
        emit self->attachmentsChanged(patientId);
    co_return stored;
}

QCoro::Task<ReadResult<QByteArray>> PatientRecordStore::file(QString url)
{
    auto task = FileDownload::fetch(url);
    co_return co_await std::move(task);
}
