#pragma once
// A patient's reports and photos as the screens that show them read them: the list, a new upload
// and a file's bytes. It holds nothing itself: each screen keeps what it fetched for its patient.

#include "models/PatientAttachment.h"
#include "providers/Store.h"
#include "services/ApiService.h"
#include "services/WriteResult.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class PatientRecordStore : public Store
{
    Q_OBJECT
public:
    using Store::Store;

    // The patient's files; a failure says why.
    QCoro::Task<ReadResult<QList<PatientAttachmentPtr>>> attachments(QString patientId);
    // What an upload came to: the write (`write.unconfirmed()` when the file may have been stored
    // all the same) and, when it was accepted, the stored attachment.
    struct Upload {
        WriteResult write;
        PatientAttachmentPtr attachment; // null unless accepted
        explicit operator bool() const { return write.accepted && attachment; }
    };
    // Emits attachmentsChanged when the file was stored. `progress` hears the bytes sent so far
    // and the whole size. When the answer is lost, the patient's files are read back: one
    // besides those `shown` before (none given: read before sending) is this upload's, so
    // `write.check` says whether it was stored.
    QCoro::Task<Upload> upload(QString patientId, QString filePath, QString title, std::optional<QString> visitId,
                               ApiService::UploadProgress progress = {},
                               std::optional<QList<PatientAttachmentPtr>> shown = std::nullopt);
    // An attachment's file from its own address, without the session's credentials; a file
    // above FileDownload::maxBytes is refused.
    QCoro::Task<ReadResult<QByteArray>> file(QString url);

private:
    // Whether the patient's files now hold one that is not `before` (it goes to `found`);
    // nullopt when either list is unknown.
    static QCoro::Task<std::optional<bool>> newRecordFile(QString patientId, std::optional<QSet<QString>> before,
                                                         std::shared_ptr<PatientAttachmentPtr> found);

signals:
    // A new file was stored for the patient; a screen that lists the patient's files may reload.
    void attachmentsChanged(const QString &patientId);
};
