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

struct Finished {
    QNetworkReply *reply;
    bool await_ready() const noexcept { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(reply, &QNetworkReply::finished, reply, [handle] { handle.resume(); },
                         Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<std::optional<QByteArray>> fetch(QString url, std::chrono::milliseconds limit)
{
    const QUrl address(url, QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qCDebug(lcApi).noquote() << "FileDownload.fetch: not an http(s) address; nothing fetched.";
        co_return std::nullopt;
    }
    QNetworkRequest request;
    try {
        // The server's trust settings (a configured CA) apply to its files too.
        request = ApiService::makeRequest(QString(), false);
    } catch (const ApiError &) {
    }
    request.setUrl(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(int(ApiService::scaled(limit).count()));

    QNetworkReply *reply = ApiService::network()->get(request);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    co_await Finished{reply};

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        qCDebug(lcApi).noquote() << "FileDownload.fetch error: " + QString::number(status) + QLatin1Char(' ')
                + reply->errorString();
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

} // namespace FileDownload
