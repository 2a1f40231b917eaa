// Feeds arbitrary bytes, as one reply of the server (a status, header lines, a body), to the
// transport's readers: the body's charset and UTF-8 decoding, the JSON value, the HTML-page
// check, the Set-Cookie rule, the redaction of log lines and the judges of reads and writes.
// Besides never crashing, a few promises are checked: a judged write is accepted only as an
// answered 200/201 that is no HTML page; a failure always has plain words; a password never
// reaches a log line; the held cookie pair is one trimmed pair. The body is also read as the
// session entry the credential store keeps, which must read back as it was written.
#include "services/ApiService.h"
#include "services/CredentialStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failWith(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz_transport: %s %s\n", what, qPrintable(detail));
    std::abort();
}

const int statuses[] = {200, 201, 204, 301, 400, 401, 403, 404, 409, 422, 500, 502, 503, 504};

struct Input {
    int status = 200;
    bool decodeText = true;
    bool cutShort = false;
    bool needsObject = false;
    bool madeUp = false;
    bool needsSuccess = true;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// Byte 0 picks the status, byte 1 the flags; then header lines ("Name: value") up to an
// empty line; the rest is the body.
Input parse(const QByteArray &bytes)
{
    Input in;
    if (bytes.size() < 2)
        return in;
    const auto pick = uchar(bytes[0]);
    in.status = pick < 200 ? statuses[pick % std::size(statuses)] : 100 + pick * 2;
    const auto flags = uchar(bytes[1]);
    in.decodeText = flags & 1;
    in.cutShort = flags & 2;
    in.needsObject = flags & 4;
    in.madeUp = flags & 8;
    in.needsSuccess = flags & 16;
    qsizetype at = 2;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        const QByteArray line = bytes.mid(at, end < 0 ? -1 : end - at);
        at = end < 0 ? bytes.size() : end + 1;
        if (line.isEmpty() || line == "\r")
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            in.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    in.body = bytes.mid(at);
    return in;
}

void checkWrite(const ApiReply &reply, const Input &in)
{
    ApiService::WriteRequest request;
    request.operation = QStringLiteral("fuzz");
    request.needsObject = in.needsObject;
    if (in.madeUp)
        request.madeUp = QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}};
    const WriteResult r = ApiService::judgeWrite(reply, request);
    if (r.accepted) {
        if (r.delivery != WriteResult::Delivery::Answered)
            failWith("an accepted write that is not answered");
        if (reply.status != 200 && reply.status != 201)
            failWith("accepted with status", QString::number(reply.status));
        if (ApiService::isHtmlPage(reply))
            failWith("an HTML page accepted");
        if (reply.cutShort)
            failWith("a reply cut short accepted");
    } else {
        if (r.message.isEmpty())
            failWith("a failed write without words");
        if (r.unconfirmed() != (r.message == ApiText::unconfirmed))
            failWith("an unconfirmed write says something else", r.message);
        if (r.neverSent())
            failWith("a write with a reply counted as never sent");
    }
    if (r.status != reply.status)
        failWith("the status is lost");
}

void checkRead(const ApiReply &reply, bool needsSuccess)
{
    try {
        const auto [object, refusal] = ApiService::judgeRead(reply, needsSuccess);
        if (object && (reply.status != 200 || !refusal.isEmpty()))
            failWith("a read judged good with a refusal or status", QString::number(reply.status));
        if (!object && refusal.isEmpty())
            failWith("a refused read without words");
        if (object && needsSuccess && object->value(QLatin1String("status")) != QJsonValue(QStringLiteral("success")))
            failWith("a read judged good without success");
    } catch (const ApiError &) {
        // An unreadable 200: the guard turns this into the read's failure.
    }
}

void checkValue(const ApiReply &reply)
{
    bool isObject = false;
    try {
        isObject = ApiService::jsonValue(reply).isObject();
    } catch (const ApiError &) {
    }
    if (ApiService::jsonObject(reply).has_value() != isObject)
        failWith("jsonObject and jsonValue disagree");
    // The text and its bytes are the same body.
    if (QString::fromUtf8(reply.utf8()) != reply.text())
        failWith("the body's text and bytes differ");
}

void checkLogs(const ApiReply &reply, const QByteArray &bytes)
{
    const QString logged = ApiService::bodyForLog(reply);
    if (ApiService::isHtmlPage(reply) && !logged.startsWith(QLatin1String("(an HTML page")))
        failWith("an HTML page is logged", logged.left(80));
    (void)ApiService::redactForLog(reply.text());

    // A request body with a password: its value never reaches the line.
    const QString secret = QStringLiteral("pw-") + QString::fromLatin1(bytes.toHex().left(24));
    const ApiBody body{{QStringLiteral("email"), reply.text().left(64)},
                       {QStringLiteral("password"), secret},
                       {QStringLiteral("nested"), ApiService::jsonObject(reply).value_or(QJsonObject())}};
    for (bool json : {true, false})
        if (ApiService::redactForLog(body, json).contains(secret))
            failWith("a password reaches a log line");
    // And a reply carrying one.
    const QByteArray withSecret = QJsonDocument(QJsonObject{{QStringLiteral("token"), secret},
                                                            {QStringLiteral("text"), reply.text().left(64)}})
                                      .toJson(QJsonDocument::Compact);
    if (ApiService::redactForLog(QString::fromUtf8(withSecret)).contains(secret))
        failWith("a token reaches a log line");
}

void checkCookie(const ApiReply &reply)
{
    const std::optional<QString> pair = ApiService::cookiePair(reply);
    if (!pair)
        return;
    if (pair->isEmpty() || pair->contains(QLatin1Char(';')) || pair->contains(QLatin1Char('\n')) || *pair != pair->trimmed())
        failWith("a cookie pair that is not one trimmed pair", *pair);
}

// The saved session entry: whatever reads writes back to the same pair, and a pair made of
// this reply's cookie and its text reads back whole.
void checkSavedPair(const ApiReply &reply)
{
    const QString text = reply.text();
    if (const auto saved = SessionCredentials::fromText(text))
        if (SessionCredentials::fromText(saved->toText()) != saved)
            failWith("a saved session entry that does not read back", text.left(200));
    const SessionCredentials made{ApiService::cookiePair(reply), text.left(512)};
    if (SessionCredentials::fromText(made.toText()) != made)
        failWith("a session pair that does not read back", made.toText().left(200));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Made once and never destroyed: its end at exit would come after Qt's own teardown.
    static auto *app = new QCoreApplication(*argc, *argv);
    (void)app;
    // The judges warn about every HTML page; a run would be all warnings.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Input in = parse(bytes);
    ApiReply reply = ApiService::makeReply(in.status, in.headers, in.body, in.decodeText);
    reply.cutShort = in.cutShort;
    checkValue(reply);
    checkWrite(reply, in);
    checkRead(reply, in.needsSuccess);
    checkLogs(reply, bytes);
    checkCookie(reply);
    checkSavedPair(reply);
    return 0;
}
