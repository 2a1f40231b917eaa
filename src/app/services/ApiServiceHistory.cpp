// A patient's clinical record: visit history, attachments and the upload, the symptom
// dictionary and the cured-case search.

#include "services/ApiService.h"
#include "services/ApiServiceOperations.h"

#include "models/Format.h"
#include "models/PatientAttachment.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoroSignal>

using namespace ApiOps;

namespace {

using History = std::optional<QList<QJsonObject>>;

// The history test: 200, a JSON object saying "success", and "history" an array of objects.
History historyFrom(const ApiReply &reply)
{
    const auto object = successObject(reply);
    if (!object || !object->value(QStringLiteral("history")).isArray())
        return std::nullopt;
    return objectList(object->value(QStringLiteral("history")), QStringLiteral("history"));
}

QByteArray dispositionValue(const QString &text)
{
    // A quote or a line break would end the header value early.
    QByteArray out = text.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

QHttpPart textPart(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + dispositionValue(name) + '"');
    part.setBody(value.toUtf8());
    return part;
}

// What the upload's reply handlers share with the waiting operation; it outlives the
// operation when the reply lands after a time-out.
struct UploadRun {
    UploadRun(std::chrono::milliseconds headersLimit, std::chrono::milliseconds finishLimit)
        : headersArrived(headersLimit), finished(finishLimit)
    {
    }
    // One-shot waits: a reply and its time-out landing together resume the upload once.
    ApiDetail::GuardWake headersArrived;
    ApiDetail::GuardWake finished;
    bool hasHeaders = false;
    bool isFinished = false;
    bool neverSent = false;
    std::optional<ApiReply> reply;
    QString error;
};

} // namespace

QCoro::Task<std::optional<QList<QJsonObject>>> ApiService::getPatientHistory(const QString &patientId)
{
    const ApiBody body{{QStringLiteral("patient_id"), Format::jsonId(patientId)}};
    auto guard = guardedWith<History>(
        QStringLiteral("getPatientHistory"), 8s,
        [](const QString &error) -> History {
            qCDebug(lcApi).noquote() << "ApiService.getPatientHistory POST error: " + error;
            return std::nullopt;
        },
        [body]() -> QCoro::Task<History> {
            auto request = post(QStringLiteral("/patient/history"), body, true);
            const ApiReply reply = co_await std::move(request);
            co_return historyFrom(reply);
        });
    const History posted = co_await std::move(guard);
    if (posted)
        co_return posted;

    const QString path = QStringLiteral("/patient-history?patient_id=") + uri(patientId);
    auto fallback = guardedWith<History>(
        QStringLiteral("getPatientHistory"), 6s,
        [](const QString &error) -> History {
            qCDebug(lcApi).noquote() << "ApiService.getPatientHistory GET error: " + error;
            return std::nullopt;
        },
        [path]() -> QCoro::Task<History> {
            auto request = get(path);
            const ApiReply reply = co_await std::move(request);
            co_return historyFrom(reply);
        });
    co_return co_await std::move(fallback);
}

QCoro::Task<std::optional<QList<PatientAttachmentPtr>>> ApiService::getPatientAttachments(const QString &patientId)
{
    using R = std::optional<QList<PatientAttachmentPtr>>;
    const QString path = QStringLiteral("/patient/attachments?patient_id=") + uri(patientId);
    auto guard = guarded<R>(QStringLiteral("getPatientAttachments"), 5s, std::nullopt, [path]() -> QCoro::Task<R> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        const auto object = successObject(reply);
        if (!object)
            co_return std::nullopt;
        co_return PatientAttachment::listFromJson(object->value(QStringLiteral("attachments")));
    });
    co_return co_await std::move(guard);
}

// Built by hand (multipart); it writes no request or reply lines of its own but applies the
// cookie rule to its reply, even one that lands after a time-out. It goes out once, as any write.
QCoro::Task<ApiService::Upload> ApiService::uploadPatientAttachment(const QString &patientId, const QString &filePath,
                                                                    const QString &title,
                                                                    const std::optional<QString> &visitId,
                                                                    UploadProgress progress)
{
    Upload out;
    bool sent = false;
    try {
        auto file = std::make_unique<QFile>(filePath);
        if (!file->open(QIODevice::ReadOnly)) {
            qCDebug(lcApi).noquote() << "Upload attachment error: " + file->errorString();
            out.write = WriteResult::failed(QStringLiteral("The file could not be read."));
            co_return out;
        }

        auto multiPart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        multiPart->append(textPart(QStringLiteral("patient_id"), patientId));
        if (!title.isEmpty())
            multiPart->append(textPart(QStringLiteral("title"), title));
        if (visitId && !visitId->isEmpty())
            multiPart->append(textPart(QStringLiteral("visit_id"), *visitId));
        const QString fileName = filePath.section(QLatin1Char('/'), -1);
        QHttpPart filePart;
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        filePart.setRawHeader("Content-Disposition",
                              "form-data; name=\"file\"; filename=\"" + dispositionValue(fileName) + '"');
        // The multipart body rewinds through its parts: a file that cannot be rewound keeps the
        // network layer from sending the upload a second time.
        auto *once = new ApiDetail::OneShotBody(file.release(), multiPart.get());
        filePart.setBodyDevice(once);
        multiPart->append(filePart);

        QNetworkRequest request = makeRequest(QStringLiteral("/patient/upload-attachment"), true);
        applyHeaders(request);
        const quint64 session = currentSession();
        QNetworkReply *reply = network()->post(request, multiPart.get());
        multiPart.release()->setParent(reply);
        noteWhenSent(reply);
        if (progress)
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progress);

        auto run = std::make_shared<UploadRun>(scaled(30s), scaled(60s));
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [run] {
            if (run->hasHeaders)
                return;
            run->hasHeaders = true;
            run->headersArrived.finish();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [run, reply, session] {
            try {
                run->reply = readReply(reply, session);
                updateCookie(*run->reply, session);
            } catch (const ApiError &e) {
                run->error = e.message();
                run->neverSent = e.kind() == ApiError::Kind::NotSent;
            } catch (const std::exception &e) {
                run->error = QString::fromUtf8(e.what());
            }
            run->isFinished = true;
            reply->deleteLater();
            if (!run->hasHeaders) {
                run->hasHeaders = true;
                run->headersArrived.finish();
            }
            run->finished.finish();
        });
        // From here on the server may get the file: only a failure that says so counts as unsent.
        sent = true;

        if (!run->hasHeaders)
            co_await run->headersArrived.wait();
        if (!run->hasHeaders)
            throw ApiError(timeoutText(30s), ApiError::Kind::NoReply);
        if (!run->isFinished)
            co_await run->finished.wait();
        if (!run->isFinished)
            throw ApiError(timeoutText(60s), ApiError::Kind::NoReply);
        if (!run->reply)
            throw ApiError(run->error, run->neverSent ? ApiError::Kind::NotSent : ApiError::Kind::NoReply);

        const ApiReply &answer = *run->reply;
        WriteRequest judged;
        judged.operation = QStringLiteral("uploadPatientAttachment");
        judged.needsObject = true;
        out.write = judgeWrite(answer, judged);
        if (!out.write.accepted)
            co_return out;
        if (out.write.reply.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
            out.write.accepted = false;
            if (out.write.message.isEmpty())
                out.write.message = ApiText::refused;
            co_return out;
        }
        QString error;
        auto attachment = PatientAttachment::fromJson(out.write.reply.value(QStringLiteral("attachment")), &error);
        if (!attachment) {
            // Stored, but the answer does not say as what.
            qCDebug(lcApi).noquote() << "Upload attachment error: " + error;
            out.write = WriteResult::notConfirmed(answer.status);
            co_return out;
        }
        out.attachment = *attachment;
        co_return out;
    } catch (const ApiError &e) {
        qCDebug(lcApi).noquote() << "Upload attachment error: " + e.message();
        out.write = !sent || e.kind() == ApiError::Kind::NotSent ? WriteResult::failed(ApiText::cannotReach)
                                                                  : WriteResult::notConfirmed();
    } catch (const std::exception &e) {
        qCDebug(lcApi).noquote() << "Upload attachment error: " + QString::fromUtf8(e.what());
        out.write = sent ? WriteResult::notConfirmed() : WriteResult::failed(ApiText::notUnderstood);
    } catch (...) {
        qCDebug(lcApi).noquote() << "Upload attachment error: unknown error";
        out.write = sent ? WriteResult::notConfirmed() : WriteResult::failed(ApiText::notUnderstood);
    }
    out.attachment = nullptr;
    co_return out;
}

QCoro::Task<std::optional<QList<QJsonObject>>> ApiService::getCuredPatients(const std::optional<QString> &search,
                                                                            const std::optional<QString> &symptomId)
{
    using R = std::optional<QList<QJsonObject>>;
    QStringList items;
    if (symptomId && !symptomId->isEmpty())
        items << QStringLiteral("symptom_id=") + uri(*symptomId);
    if (search && !search->isEmpty())
        items << QStringLiteral("search=") + uri(*search);
    const QString path = withQuery(QStringLiteral("/doctor/cured-patients"), items);
    auto guard = guarded<R>(QStringLiteral("getCuredPatients"), 8s, std::nullopt, [path]() -> QCoro::Task<R> {
        auto request = get(path);
        const ApiReply reply = co_await std::move(request);
        const auto object = successObject(reply);
        if (!object)
            co_return std::nullopt;
        co_return objectList(object->value(QStringLiteral("patients")), QStringLiteral("patients"));
    });
    co_return co_await std::move(guard);
}

