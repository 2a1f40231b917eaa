// A patient's clinical record: visit history, attachments and the upload, the symptom
// dictionary and the cured-case search.

#include "services/ApiService.h"
#include "services/ApiServiceOperations.h"

#include "models/CuredCase.h"
#include "models/Format.h"
#include "models/PatientAttachment.h"
#include "models/VisitHistory.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoroSignal>

using namespace ApiOps;

namespace {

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
    QString userText; // a refused certificate's words
};

} // namespace

QCoro::Task<ReadResult<QList<HistoryVisit>>> ApiService::getPatientHistory(const QString &patientId)
{
    // The history test: 200, a JSON object saying "success", and "history" a list of visit objects.
    const auto decode = decodeWith(&HistoryVisit::listFromJson, QStringLiteral("history"));
    ReadRequest posted;
    posted.operation = QStringLiteral("getPatientHistory");
    posted.limit = 8s;
    posted.verb = QStringLiteral("POST");
    posted.path = QStringLiteral("/patient/history");
    posted.body = {{QStringLiteral("patient_id"), Format::jsonId(patientId)}};
    posted.onError = [](const QString &error) {
        qCDebug(lcApi).noquote() << "ApiService.getPatientHistory POST error: " + error;
    };
    auto first = read<QList<HistoryVisit>>(std::move(posted), decode);
    ReadResult<QList<HistoryVisit>> answer = co_await std::move(first);
    if (answer)
        co_return answer;

    ReadRequest fallback;
    fallback.operation = QStringLiteral("getPatientHistory");
    fallback.limit = 6s;
    fallback.path = QStringLiteral("/patient-history?patient_id=") + uri(patientId);
    fallback.onError = [](const QString &error) {
        qCDebug(lcApi).noquote() << "ApiService.getPatientHistory GET error: " + error;
    };
    auto second = read<QList<HistoryVisit>>(std::move(fallback), decode);
    co_return co_await std::move(second);
}

QCoro::Task<ReadResult<QList<PatientAttachmentPtr>>> ApiService::getPatientAttachments(const QString &patientId)
{
    ReadRequest request;
    request.operation = QStringLiteral("getPatientAttachments");
    request.limit = 5s;
    request.path = QStringLiteral("/patient/attachments?patient_id=") + uri(patientId);
    auto reading = read<QList<PatientAttachmentPtr>>(std::move(request),
                                                      decodeWith(&PatientAttachment::listFromJson, QStringLiteral("attachments")));
    co_return co_await std::move(reading);
}

namespace {

// The upload's form: the patient, the title and visit when given, then the file, read through
// a body that cannot be rewound (so the network layer cannot send the upload a second time).
std::unique_ptr<QHttpMultiPart> attachmentForm(std::unique_ptr<QFile> file, const QString &fileName,
                                               const QString &patientId, const QString &title,
                                               const std::optional<QString> &visitId)
{
    auto multiPart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    multiPart->append(textPart(QStringLiteral("patient_id"), patientId));
    if (!title.isEmpty())
        multiPart->append(textPart(QStringLiteral("title"), title));
    if (visitId && !visitId->isEmpty())
        multiPart->append(textPart(QStringLiteral("visit_id"), *visitId));
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    filePart.setRawHeader("Content-Disposition", "form-data; name=\"file\"; filename=\"" + dispositionValue(fileName) + '"');
    filePart.setBodyDevice(new ApiDetail::OneShotBody(file.release(), multiPart.get()));
    multiPart->append(filePart);
    return multiPart;
}

// Follows the upload's reply into a run its waiter shares; the cookie rule applies to a reply
// that lands after the waiter gave up, too.
std::shared_ptr<UploadRun> followUpload(QNetworkReply *reply, quint64 session)
{
    auto run = std::make_shared<UploadRun>(ApiService::scaled(30s), ApiService::scaled(60s));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [run] {
        if (run->hasHeaders)
            return;
        run->hasHeaders = true;
        run->headersArrived.finish();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [run, reply, session] {
        try {
            run->reply = ApiService::readReply(reply, session);
            ApiService::updateCookie(*run->reply, session);
        } catch (const ApiError &e) {
            run->error = e.message();
            run->neverSent = e.kind() == ApiError::Kind::NotSent;
            run->userText = e.userText();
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
    return run;
}

// The verdict of every write, then the upload's own: "success" and a readable attachment.
WriteResult uploadVerdict(const ApiReply &answer)
{
    ApiService::WriteRequest judged;
    judged.operation = QStringLiteral("uploadPatientAttachment");
    judged.needsObject = true;
    WriteResult result = ApiService::judgeWrite(answer, judged);
    if (!result.accepted)
        return result;
    if (result.reply.value(QStringLiteral("status")) != QJsonValue(QStringLiteral("success"))) {
        result.accepted = false;
        if (result.message.isEmpty())
            result.message = ApiText::refused;
        return result;
    }
    QString error;
    if (!PatientAttachment::fromJson(result.reply.value(QStringLiteral("attachment")), &error)) {
        // Stored, but the answer does not say as what.
        qCDebug(lcApi).noquote() << "Upload attachment error: " + error;
        return WriteResult::notConfirmed(answer.status);
    }
    return result;
}

} // namespace

// Built by hand (multipart); it writes no request or reply lines of its own but applies the
// cookie rule to its reply, even one that lands after a time-out. It goes out once, as any write.
QCoro::Task<WriteResult> ApiService::uploadPatientAttachment(const QString &patientId, const QString &filePath,
                                                             const QString &title, const std::optional<QString> &visitId,
                                                             UploadProgress progress)
{
    bool sent = false;
    try {
        auto file = std::make_unique<QFile>(filePath);
        if (!file->open(QIODevice::ReadOnly)) {
            qCDebug(lcApi).noquote() << "Upload attachment error: " + file->errorString();
            co_return WriteResult::failed(ApiText::fileUnreadable);
        }
        auto multiPart = attachmentForm(std::move(file), filePath.section(QLatin1Char('/'), -1), patientId, title, visitId);
        QNetworkRequest request = makeRequest(QStringLiteral("/patient/upload-attachment"), true);
        applyHeaders(request);
        const quint64 session = currentSession();
        QNetworkReply *reply = network()->post(request, multiPart.get());
        multiPart.release()->setParent(reply);
        noteWhenSent(reply);
        if (progress)
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progress);
        const std::shared_ptr<UploadRun> run = followUpload(reply, session);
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
            throw ApiError(run->error, run->neverSent ? ApiError::Kind::NotSent : ApiError::Kind::NoReply, run->userText);
        co_return uploadVerdict(*run->reply);
    } catch (const ApiError &e) {
        qCDebug(lcApi).noquote() << "Upload attachment error: " + e.message();
        if (!e.userText().isEmpty())
            co_return WriteResult::failed(e.userText());
        co_return !sent || e.kind() == ApiError::Kind::NotSent ? WriteResult::failed(ApiText::cannotReach)
                                                               : WriteResult::notConfirmed();
    } catch (const std::exception &e) {
        qCDebug(lcApi).noquote() << "Upload attachment error: " + QString::fromUtf8(e.what());
    } catch (...) {
        qCDebug(lcApi).noquote() << "Upload attachment error: unknown error";
    }
    co_return sent ? WriteResult::notConfirmed() : WriteResult::failed(ApiText::notUnderstood);
}

QCoro::Task<ReadResult<QList<CuredPatient>>> ApiService::getCuredPatients(const std::optional<QString> &search,
                                                                          const std::optional<QString> &symptomId)
{
    QStringList items;
    if (symptomId && !symptomId->isEmpty())
        items << QStringLiteral("symptom_id=") + uri(*symptomId);
    if (search && !search->isEmpty())
        items << QStringLiteral("search=") + uri(*search);
    ReadRequest request;
    request.operation = QStringLiteral("getCuredPatients");
    request.limit = 8s;
    request.path = withQuery(QStringLiteral("/doctor/cured-patients"), items);
    auto reading = read<QList<CuredPatient>>(std::move(request), decodeWith(&CuredPatient::listFromJson, QStringLiteral("patients")));
    co_return co_await std::move(reading);
}
