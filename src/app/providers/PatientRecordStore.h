#pragma once

#include "models/PatientAttachment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

// One patient's clinical record as the screens that show it read it: the visit history, the
// attached reports and photos, a new upload, and an attachment's file. It holds nothing itself:
// each screen keeps what it fetched for its patient, so the answers are handed back.
class PatientRecordStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // nullopt when the history could not be read.
    QCoro::Task<std::optional<QList<QJsonObject>>> history(QString patientId);
    QCoro::Task<std::optional<QList<PatientAttachmentPtr>>> attachments(QString patientId);
    // The stored attachment; nullopt when the upload failed. Emits attachmentsChanged on success.
    QCoro::Task<std::optional<PatientAttachmentPtr>> upload(QString patientId, QString filePath, QString title,
                                                            std::optional<QString> visitId);
    // An attachment's file from its own address, without the session's credentials.
    QCoro::Task<std::optional<QByteArray>> file(QString url);

signals:
    // A new file was stored for the patient; screens that list the patient's files reload.
    void attachmentsChanged(const QString &patientId);
};
