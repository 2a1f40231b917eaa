#include "providers/PatientRecordStore.h"

#include "services/ApiService.h"
#include "services/FileDownload.h"

#include <QPointer>

QCoro::Task<std::optional<QList<PatientAttachmentPtr>>> PatientRecordStore::attachments(QString patientId)
{
    auto task = ApiService::getPatientAttachments(patientId);
    co_return co_await std::move(task);
}

QCoro::Task<ApiService::Upload> PatientRecordStore::upload(QString patientId, QString filePath, QString title,
                                                           std::optional<QString> visitId,
                                                           ApiService::UploadProgress progress)
{
    QPointer<PatientRecordStore> self(this);
    auto task = ApiService::uploadPatientAttachment(patientId, filePath, title, visitId, std::move(progress));
    auto stored = co_await std::move(task);
    if (stored && self)
        emit self->attachmentsChanged(patientId);
    co_return stored;
}

QCoro::Task<ReadResult<QByteArray>> PatientRecordStore::file(QString url)
{
    auto task = FileDownload::fetch(url);
    co_return co_await std::move(task);
}
