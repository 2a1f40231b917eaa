// A patient's clinical record: visit history, attached files, and the cured-case search.
#include "Json.h"
#include "RouteSupport.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>

using Access = Router::Access;
using namespace Support;

namespace {

// Upper bound on an uploaded file's raw size: 10 × 1024 × 1024 = 10485760 bytes, which the 413
// message rounds to 10 MB.
constexpr qsizetype maxAttachmentBytes = 10 * 1024 * 1024;

// Replies with a patient's visits, newest date first, each shaped by historyEntry; the id comes
// from the body or the query, depending on which route calls it.
void history(Call &c, const QJsonValue &patientIdValue)
{
    const auto id = Json::id(patientIdValue);
    // A missing, unreadable or unknown id all give the same 404.
    if (!id || !ClinicStore::find(c.store.patients, *id))
        return c.fail(404, QStringLiteral("Patient not found."));
    // Pointers into the prescription table; no other request can change the table while this call
    // holds the router's lock.
    std::vector<const QJsonObject *> visits;
    for (const QJsonObject &rx : c.store.prescriptions)
        if (idOf(rx, "patient_id") == *id)
            visits.push_back(&rx);
    // Sorts by a descending text comparison of the date field; stable_sort keeps table order among
    // visits whose dates are equal.
    std::stable_sort(visits.begin(), visits.end(),
                     [](const QJsonObject *a, const QJsonObject *b) { return str(*a, "date") > str(*b, "date"); });
    QJsonArray list;
    for (const QJsonObject *rx : visits)
        list.append(c.store.historyEntry(*rx));
    c.ok({{"history", list}});
}

// Letters, digits, ".", "_" and "-" only, so the name is safe in a URL path.
QString safeFileName(const std::string &raw)
{
    QString name = QString::fromStdString(raw).section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    name.replace(unsafe, QStringLiteral("_"));
    // Strips leading dots so the stored name never starts with one; a name made only of dots, such
    // as "...", ends up empty.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // An empty result falls back to "file"; longer names are cut to their first 120 characters,
    // which can drop the extension and so change the type that typeFor picks.
    return name.isEmpty() ? QStringLiteral("file") : name.left(120);
}

QString typeFor(const QString &name)
{
    // Takes the text after the last dot, lowercased: "Scan.PDF" gives "pdf". A name without a dot
    // yields the whole name, which matches nothing here and gives application/octet-stream.
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    if (ext == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (ext == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (ext == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (ext == QLatin1String("txt"))
        return QStringLiteral("text/plain");
    return QStringLiteral("application/octet-stream");
}

// Shapes one prescription for the cured-case search. Medicine rows keep only name, potency, dose
// and days, while diagnosis and remedies come from the nested proforma object, which reads as
// empty when absent.
QJsonObject visitOfCase(const ClinicStore &store, const QJsonObject &rx)
{
    const QJsonObject proforma = rx.value(QLatin1String("proforma")).toObject();
    QJsonArray medicines;
    for (const QJsonValue &v : rx.value(QLatin1String("medicines")).toArray()) {
        const QJsonObject m = v.toObject();
        // A medicine without an integer days value reports 5.
        medicines.append(QJsonObject{{"name", str(m, "name")},
                                     {"potency", str(m, "potency")},
                                     {"dose", str(m, "dose")},
                                     {"days", m.value(QLatin1String("days")).toInt(5)}});
    }
    return {{"id", idOf(rx)},
            {"prescription_number", str(rx, "number")},
            {"date", str(rx, "date")},
            {"branchName", store.branchName(idOf(rx, "branch_id"))},
            {"diagnosis", str(proforma, "diagnosis")},
            {"notes", str(rx, "notes")},
            {"advice", str(rx, "advice")},
            {"symptoms", rx.value(QLatin1String("symptoms")).toArray()},
            {"medicines", medicines},
            {"remedies", proforma.value(QLatin1String("remedies")).toArray()}};
}

}  // namespace

void addRecordRoutes(Router &router)
{
    // Two routes share history: the POST form reads patient_id from the decoded body, and the GET
    // form reads it from the query string.
    router.post("/patient/history", Access::SignedIn, [](Call &c) { history(c, c.field("patient_id")); });
    router.get("/patient-history", Access::SignedIn, [](Call &c) { history(c, c.query("patient_id")); });

    router.get("/patient/attachments", Access::SignedIn, [](Call &c) {
        const auto id = Json::id(c.query("patient_id"));
        if (!id || !ClinicStore::find(c.store.patients, *id))
            return c.fail(404, QStringLiteral("Patient not found."));
        QJsonArray list;
        // Walking the table backwards lists this patient's attachments in reverse of the order
        // they were appended, so the latest uploads come first.
        for (auto it = c.store.attachments.rbegin(); it != c.store.attachments.rend(); ++it)
            if (idOf(*it, "patient_id") == *id)
                list.append(c.store.attachmentWire(*it, c.origin()));
        c.ok({{"attachments", list}});
    });

    router.post("/patient/upload-attachment", Access::SignedIn, [](Call &c) {
        const auto id = Json::id(c.field("patient_id"));
        if (!id || !ClinicStore::find(c.store.patients, *id))
            return c.fail(404, QStringLiteral("Patient not found."));
        // A part named file with an empty filename is decoded by the router as a text field rather
        // than a file, so it is rejected here as well.
        if (!c.req.has_file("file") || c.req.get_file_value("file").filename.empty())
            return c.fail(422, QStringLiteral("Attach a file under \"file\"."));
        const auto &file = c.req.get_file_value("file");
        // Checked against the raw bytes before encoding; the stored base64 text is about a third
        // larger.
        if (qsizetype(file.content.size()) > maxAttachmentBytes)
            return c.fail(413, QStringLiteral("Files may be at most 10 MB."));
        // The cleaned name is both the stored file_name and the last segment of the file URL,
        // which the /files route matches with the same character set.
        const QString name = safeFileName(file.filename);
        const QString title = Json::text(c.field("title")).trimmed();
        const QString visit = Json::text(c.field("visit_id")).trimmed();
        // The whole file lives in the record as base64 under data. The id comes from nextId over
        // the attachment table, title falls back to the file name when blank, and a blank visit_id
        // is stored as null.
        c.store.attachments.push_back(QJsonObject{
            {"id", ClinicStore::nextId(c.store.attachments)},
            {"patient_id", *id},
            {"title", title.isEmpty() ? name : title},
            {"file_name", name},
            {"file_type", typeFor(name)},
            {"file_size", qint64(file.content.size())},
            {"uploaded_by", c.userId},
            {"visit_id", visit.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(visit)},
            {"created_at", Json::isoNow()},
            {"key", QString::fromStdString(Passwords::randomHex(16))},
            {"data", QString::fromLatin1(QByteArray::fromStdString(file.content).toBase64())}});
        // The reply carries the wire form of the new record, built from the element just appended.
        c.ok({{"message", "Attachment uploaded."}, {"attachment", c.store.attachmentWire(c.store.attachments.back(), c.origin())}});
    });

    // The file links carry an unguessable key, so the system's viewer can open them
    // without the session cookie.
    router.raw(R"(/files/([0-9a-f]{32})/([A-Za-z0-9._-]+))",
               [](const httplib::Request &req, httplib::Response &res, const ClinicStore &store) {
                   // Capture 1 is a 32-character lowercase hex key and capture 2 is the file name;
                   // a record is served only when both match it.
                   const QString key = QString::fromStdString(req.matches[1].str());
                   for (const QJsonObject &a : store.attachments) {
                       if (str(a, "key") != key || str(a, "file_name") != QString::fromStdString(req.matches[2].str()))
                           continue;
                       // Decodes the base64 stored at upload back into the original bytes.
                       const QByteArray data = QByteArray::fromBase64(str(a, "data").toLatin1());
                       const QString type = str(a, "file_type");
                       // nosniff makes the browser keep the stored file_type rather than guess a
                       // type from the bytes.
                       res.set_header("X-Content-Type-Options", "nosniff");
                       // Images and PDFs display inline; every other type, including text/plain
                       // and application/octet-stream, is sent as a download.
                       if (!type.startsWith(QLatin1String("image/")) && type != QLatin1String("application/pdf"))
                           res.set_header("Content-Disposition", "attachment");
                       res.set_content(data.toStdString(), type.toStdString());
                       return;
                   }
                   // No record has this key and name, so the reply is a JSON error shaped like the
                   // API's envelope.
                   res.status = 404;
                   res.set_content(R"({"status":"error","message":"File not found."})", "application/json; charset=utf-8");
               });

    router.get("/doctor/cured-patients", Access::SignedIn, [](Call &c) {
        // Stays empty when symptom_id is absent, which turns the symptom filter off; an id that is
        // present but unknown answers 404.
        QString symptom;
        if (!c.query("symptom_id").isEmpty()) {
            const auto sid = Json::id(c.query("symptom_id"));
            const QJsonObject *s = sid ? ClinicStore::find(c.store.symptoms, *sid) : nullptr;
            if (!s)
                return c.fail(404, QStringLiteral("Symptom not found."));
            // Lowercased to compare with the lowercased names on each prescription; the match is
            // on the whole name, not part of it.
            symptom = str(*s, "name").toLower();
        }
        // Every word must appear somewhere in the visit's searchable text. An empty search gives
        // no words, and all_of over none is true, so every visit passes.
        const QStringList words = c.query("search").toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Each patient's prescriptions in table order, gathered once rather than per patient.
        QHash<qint64, std::vector<const QJsonObject *>> byPatient;
        // Pending prescriptions never count as cases.
        for (const QJsonObject &rx : c.store.prescriptions)
            if (str(rx, "status") != QLatin1String("pending"))
                byPatient[idOf(rx, "patient_id")].push_back(&rx);
        QJsonArray result;
        for (const QJsonObject &p : c.store.patients) {
            const auto cases = byPatient.constFind(idOf(p));
            if (cases == byPatient.constEnd())
                continue;
            // Joins name, UHID and mobile with spaces, so a search for a phone number or a UHID
            // also finds the patient.
            const QString who = (str(p, "name") + QLatin1Char(' ') + str(p, "uhid") + QLatin1Char(' ') + str(p, "mobile")).toLower();
            QJsonArray visits;
            for (const QJsonObject *rxp : *cases) {
                const QJsonObject &rx = *rxp;
                QStringList symptomNames;
                for (const QJsonValue &s : rx.value(QLatin1String("symptoms")).toArray())
                    symptomNames << Json::text(s).toLower();
                if (!symptom.isEmpty() && !symptomNames.contains(symptom))
                    continue;
                // Example: a patient "Ram" with UHID "U1" and mobile "98", on a visit with symptom
                // "Fever" and diagnosis "Flu", gives "ram u1 98 fever flu". A search for "fever
                // ram", or even "fev", matches because each word only has to be a substring.
                const QString what = who + QLatin1Char(' ') + symptomNames.join(QLatin1Char(' ')) + QLatin1Char(' ') +
                                     str(rx.value(QLatin1String("proforma")).toObject(), "diagnosis").toLower();
                if (!std::all_of(words.begin(), words.end(), [&](const QString &w) { return what.contains(w); }))
                    continue;
                visits.append(visitOfCase(c.store, rx));
            }
            // Patients whose visits were all filtered out are left out of the result.
            if (visits.isEmpty())
                continue;
            result.append(QJsonObject{{"id", idOf(p)},
                                      {"name", str(p, "name")},
                                      {"uhid", str(p, "uhid")},
                                      {"mobile", str(p, "mobile")},
                                      {"age", p.value(QLatin1String("age")).toInt(30)},
                                      {"gender", p.value(QLatin1String("gender")).toString(QStringLiteral("Female"))},
                                      {"visits", visits}});
        }
        c.ok({{"patients", result}});
    });
}
