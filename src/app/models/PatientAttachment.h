#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct PatientAttachment;
using PatientAttachmentPtr = std::shared_ptr<PatientAttachment>;

// A report or photo attached to a patient.
struct PatientAttachment
{
    QString fileUrl;      // "file_url": where the file can be fetched
    bool isImage = false; // see isImageEntry

    // One attachment object. Besides the two values it checks (and drops) "id", "title",
    // "file_path", "file_type", "file_size", "uploaded_by", "visit_id", "created_at" and
    // "created_at_formatted"; a wrong type in any of them makes it unreadable.
    static std::optional<PatientAttachmentPtr> fromJson(const QJsonValue &v, QString *error = nullptr);
    // The /patient/attachments "attachments" list; one unreadable entry gives nullopt.
    static std::optional<QList<PatientAttachmentPtr>> listFromJson(const QJsonValue &array, QString *error = nullptr);

    // True when "is_image" is true, "true" or 1; else when "file_url" (lower-cased) ends
    // in .jpg, .jpeg, .png, .webp or .gif; else when "file_type" (lower-cased) begins
    // with "image".
    static bool isImageEntry(const QJsonObject &o);
    static PatientAttachmentPtr read(const QJsonObject &o); // throws JsonRead::Error
};
