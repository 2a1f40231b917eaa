/*
 * Reads attachment objects, keeping only the file URL and whether the file is an image. read also
 * reads every other known key through JsonRead's throwing readers and discards the result, so a
 * wrong type in any of them fails the entry. fromJson and listFromJson run read inside guarded,
 * which turns such failures into nullopt and an error text.
 */
#include "models/PatientAttachment.h"

#include "models/JsonRead.h"

bool PatientAttachment::isImageEntry(const QJsonObject &o)
{
    using namespace JsonRead;
    const QJsonValue flagged = o.value(QStringLiteral("is_image"));
    // Only true, "true" and the number 1 count; "1", "yes" or 2 fall through to the file checks.
    if ((flagged.isBool() && flagged.toBool())
        || (flagged.isString() && flagged.toString() == QLatin1String("true"))
        || (flagged.isDouble() && flagged.toDouble() == 1.0))
        return true;
    const QJsonValue url = o.value(QStringLiteral("file_url"));
    // textForm lets a URL of any JSON type be tested without throwing here; missing gives an empty
    // path, not "null".
    const QString path = isMissing(url) ? QString() : textForm(url).toLower();
    for (const char *ext : {".jpg", ".jpeg", ".png", ".webp", ".gif"})
        if (path.endsWith(QLatin1String(ext)))
            return true;
    const QJsonValue type = o.value(QStringLiteral("file_type"));
    // Same lenient reading for "file_type": a missing value gives empty text, which does not begin
    // with "image".
    const QString kind = isMissing(type) ? QString() : textForm(type).toLower();
    return kind.startsWith(QLatin1String("image"));
}

PatientAttachmentPtr PatientAttachment::read(const QJsonObject &o)
{
    using namespace JsonRead;
    auto a = std::make_shared<PatientAttachment>();
    // The image test reads leniently, but the reads below can still throw, in which case this
    // record is dropped.
    a->isImage = isImageEntry(o);
    (void)textFormOrNull(o, QStringLiteral("id"));
    (void)text(o, QStringLiteral("title"));
    // Unlike the image test, "file_url" must be a string or missing (empty then); a number here
    // throws.
    a->fileUrl = text(o, QStringLiteral("file_url"));
    (void)textOrNull(o, QStringLiteral("file_path"));
    (void)text(o, QStringLiteral("file_type"));
    (void)integerFromAny(o, QStringLiteral("file_size"), 0);
    (void)text(o, QStringLiteral("uploaded_by"));
    (void)textFormOrNull(o, QStringLiteral("visit_id"));
    (void)text(o, QStringLiteral("created_at"));
    (void)text(o, QStringLiteral("created_at_formatted"));
    return a;
}

std::optional<PatientAttachmentPtr> PatientAttachment::fromJson(const QJsonValue &v, QString *error)
{
    // A non-object value throws in asObject with the label "attachment", which guarded turns into
    // nullopt.
    return JsonRead::guarded([&] { return read(JsonRead::asObject(v, QStringLiteral("attachment"))); }, error);
}

std::optional<QList<PatientAttachmentPtr>> PatientAttachment::listFromJson(const QJsonValue &array, QString *error)
{
    // read is each entry's reader; a failing entry is labelled as, for example, "attachments[3]",
    // and the whole list is nullopt.
    return JsonRead::guarded(
        [&] { return JsonRead::listOf<PatientAttachmentPtr>(array, QStringLiteral("attachments"), read); }, error);
}
