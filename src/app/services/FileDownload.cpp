/*
 * Downloads one file over http or https into memory and returns it as a ReadResult, refusing
 * anything larger than a byte limit. fetch builds its request from ApiService's settings, then
 * watches the reply. The stated Content-Length and each progress count go through refuse, which
 * marks the reply with a property and aborts it. Once the reply finishes, that mark is checked
 * before the network error, so a refused download reports its size text rather than the general
 * failure text.
 */
#include "services/FileDownload.h"

#include "services/ApiService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <coroutine>
#include <memory>

namespace FileDownload {

namespace {

// A dynamic property set on the reply by refuse. It prevents a second abort and marks the finished
// reply as refused for its size.
const char tooLargeProperty[] = "halvenorTooLarge";

} // namespace

QString tooLargeText(qint64 limit)
{
    // Whole megabytes, rounded down, from 1 MiB up; below that, kilobytes with a minimum of 1. For
    // example, 5,500,000 gives "5 MB", 2048 gives "2 KB" and 500 gives "1 KB".
    const QString size = limit >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(limit / (1024 * 1024))
                                              : QStringLiteral("%1 KB").arg(qMax<qint64>(1, limit / 1024));
    return QStringLiteral("The file is larger than %1 and was not downloaded.").arg(size);
}

QString failedText()
{
    return QStringLiteral("The file could not be downloaded. Please try again.");
}

QCoro::Task<ReadResult<QByteArray>> fetch(QString url, std::chrono::milliseconds limit, qint64 sizeLimit)
{
    const QUrl address(url, QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    // An address without a host, or with a scheme such as file or ftp, is refused before any
    // request is made.
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qCDebug(lcApi).noquote() << "FileDownload.fetch: not an http(s) address; nothing fetched.";
        co_return ReadResult<QByteArray>::failed(failedText());
    }
    QNetworkRequest request;
    // If makeRequest throws, the plain default request is used instead.
    try {
        // The server's trust settings (a configured CA) apply to its files too.
        request = ApiService::makeRequest(QString(), false);
    } catch (const ApiError &) {
    }
    request.setUrl(address);
    // Redirects are followed only when they do not lower security, so https to http is not
    // followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Cookies are neither sent from nor saved into the network manager's cookie jar for these
    // downloads.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The time-out applies while no data moves, using the limit as ApiService scales it.
    request.setTransferTimeout(int(ApiService::scaled(limit).count()));

    QNetworkReply *reply = ApiService::network()->get(request);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    // Stopped as soon as it is known to be too large: by its stated size, else by what has come.
    const auto refuse = [reply, sizeLimit](qint64 size) {
        // A size equal to the limit passes; for example, 1000 bytes with a sizeLimit of 1000 are
        // kept.
        if (size <= sizeLimit || reply->property(tooLargeProperty).toBool())
            return;
        reply->setProperty(tooLargeProperty, true);
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuse(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [refuse](qint64 received, qint64) { refuse(received); });
    co_await ApiDetail::ReplyFinished{reply};

    // Zero when no HTTP status arrived, for example after an abort before the headers.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked before the error, because the abort leaves the reply with an error that would
    // otherwise produce the general failure text.
    if (reply->property(tooLargeProperty).toBool()) {
        qCDebug(lcApi).noquote() << "FileDownload.fetch error: the file is larger than " + QString::number(sizeLimit)
                + " bytes";
        co_return ReadResult<QByteArray>::failed(tooLargeText(sizeLimit), status);
    }
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        qCDebug(lcApi).noquote() << "FileDownload.fetch error: " + QString::number(status) + QLatin1Char(' ')
                + reply->errorString();
        co_return ReadResult<QByteArray>::failed(failedText(), status);
    }
    QByteArray bytes = reply->readAll();
    // A reply whose size was not stated may have finished in one step past the limit.
    if (bytes.size() > sizeLimit)
        co_return ReadResult<QByteArray>::failed(tooLargeText(sizeLimit), status);
    co_return ReadResult<QByteArray>::ok(std::move(bytes), status);
}

} // namespace FileDownload
