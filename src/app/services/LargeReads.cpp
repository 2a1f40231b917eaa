/*
 * Runs the large GET reads on a thread of their own and hands each result back to the awaiting
 * coroutine on the application object's thread. A Read's await_suspend lists the job as pending,
 * creates the thread and its LargeReceiver on first use, and queues start() onto that thread.
 * start sends the request and drains bytes into a shared buffer as they arrive; finished parses
 * the reply with ApiService::readReply, stores the reply or the failure in the Job, and queues
 * largeReadDone back, which unlists the job and resumes its coroutine. For kept addresses, a
 * HeldAddress per URL carries the ETag-held reply and a spare buffer from one read to the next.
 */
#include "services/LargeReads.h"

#include "models/ReplyReaders.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QThread>

#include <vector>

namespace ApiDetail {

// One read's state, shared by both threads: the request and its options going in, and the reply or
// the failure coming out. The failure starts as a canceled NoReply, so a job resumed without a
// result, as shutDown does, throws that.
struct LargeReads::Job {
    QNetworkRequest request;
    quint64 session = 0;
    bool keep = false;
    // Written on the receiving thread; read on the UI thread once a queued call says it is done.
    std::optional<ApiReply> reply;
    ApiFailure failure{QStringLiteral("Operation canceled"), ApiError::Kind::NoReply};
    std::coroutine_handle<> waiter;
    bool resumed = false;

    void resume()
    {
        // A job is resumed at most once, whichever of largeReadDone and shutDown reaches it first,
        // because a coroutine handle must not be resumed twice.
        if (resumed || !waiter)
            return;
        resumed = true;
        waiter.resume();
    }
};

namespace {

// As the UI thread's manager: only the client's own "Cookie" header goes out.
class LargeReadsCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Returning no cookies and refusing every received one means this jar never stores or sends
    // any.
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    bool insertCookie(const QNetworkCookie &) override { return false; }
};

// What one kept address holds: the reply its ETag names, and the buffer the next body goes into.
struct HeldAddress {
    std::optional<ApiReply> held;
    QByteArray etag;
    // A buffer left from an earlier read of this address; takeSpare reuses it only once nothing
    // else shares its data.
    QByteArray spare;
};

// A buffer to receive into: the spare when nobody reads it any more (its memory is already
// there), else a new one.
QByteArray takeSpare(QByteArray &spare)
{
    QByteArray out = std::exchange(spare, QByteArray());
    if (!out.isDetached())
        return QByteArray();
    out.resize(0); // keeps its capacity
    return out;
}

void ensureRoom(QByteArray &body, qint64 more)
{
    // Room covers what is held, the bytes to come and ReplyReaders::padding past the end. When the
    // buffer is not empty, growth at least doubles its capacity: size 1000, capacity 1500, more
    // 800 gives need 1800+padding, so max(1800+padding, 3000) is reserved. An empty body reserves
    // exactly the need.
    const qsizetype need = body.size() + qsizetype(more) + ReplyReaders::padding;
    if (body.capacity() < need)
        body.reserve(qMax(need, body.size() == 0 ? need : body.capacity() * 2));
}

void drain(QNetworkReply *reply, QByteArray &body)
{
    // The buffer grows by what is available, the reply reads straight into its tail, and the
    // buffer is then trimmed back to the count actually read, so a short read or a -1 leaves the
    // body as long as the bytes received.
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    ensureRoom(body, available);
    const qsizetype at = body.size();
    body.resize(at + qsizetype(available));
    const qint64 got = reply->read(body.data() + at, available);
    body.resize(at + qsizetype(qMax<qint64>(0, got)));
}

// The held reply as the answer to a 304: its body and headers, with what the 304 says anew.
// A held Set-Cookie is never given again; the 304's own is.
ApiReply fromHeld(const ApiReply &held, const ApiReply &notModified)
{
    // Starts from a copy of the held reply, so its status and body stay those of the held 200. The
    // 304's headers override the held ones, except content-length and content-type, which describe
    // its own empty body.
    ApiReply out = held;
    for (auto it = notModified.headers.cbegin(); it != notModified.headers.cend(); ++it)
        if (it.key() != QLatin1String("content-length") && it.key() != QLatin1String("content-type"))
            out.headers.insert(it.key(), it.value());
    // The session is that of the new request; cutShort is cleared because the body is the complete
    // held one.
    out.session = notModified.session;
    out.cutShort = false;
    out.notModified = true;
    return out;
}

// Lives on the large-reads thread. Every call shown reaches it through a queued or blocking-queued
// invocation or a signal from its own replies, so its manager and address store are touched on
// that thread only.
class LargeReceiver : public QObject
{
public:
    void start(const std::shared_ptr<LargeReads::Job> &job);
    void forget() { addresses.clear(); }
    void dropConnections()
    {
        if (manager) {
            manager->clearConnectionCache();
            manager->clearAccessCache();
        }
    }
    void stop()
    {
        if (manager) {
            // Each running reply is aborted before the manager goes, and deleting the manager
            // deletes the replies it is parent of.
            const auto replies = manager->findChildren<QNetworkReply *>();
            for (QNetworkReply *reply : replies)
                if (reply->isRunning())
                    reply->abort();
            delete manager;
            manager = nullptr;
        }
        addresses.clear();
    }

private:
    QNetworkAccessManager *network()
    {
        // Made on the first request, so the manager is created on this thread. The manual redirect
        // policy hands 3xx replies back without following them.
        if (!manager) {
            manager = new QNetworkAccessManager(this);
            manager->setCookieJar(new LargeReadsCookieJar(manager));
            manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        }
        return manager;
    }
    void finished(QNetworkReply *reply, const std::shared_ptr<LargeReads::Job> &job, QByteArray &body,
                  const std::optional<ApiReply> &asked);
    void keep(HeldAddress &address, ApiReply &reply, const std::optional<ApiReply> &asked);

    QNetworkAccessManager *manager = nullptr;
    // Keyed by the request URL's text; only jobs with keep set create entries.
    QHash<QString, HeldAddress> addresses;
};

// Process-wide. thread and receiver are created by largeReceiver and reset by shutDown, so a later
// read starts them again.
struct LargeReadsState {
    QThread *thread = nullptr;
    LargeReceiver *receiver = nullptr;
    std::vector<std::shared_ptr<LargeReads::Job>> pending; // UI thread only
    bool postRoutineAdded = false;
};

LargeReadsState &largeReadsState()
{
    static LargeReadsState s;
    return s;
}

LargeReceiver *largeReceiver()
{
    LargeReadsState &s = largeReadsState();
    if (!s.thread) {
        s.thread = new QThread;
        s.thread->setObjectName(QStringLiteral("large reads"));
        s.receiver = new LargeReceiver;
        s.receiver->moveToThread(s.thread);
        s.thread->start();
        // The post routine is added only when an application object exists, and the flag keeps it
        // from being added twice.
        if (!s.postRoutineAdded && QCoreApplication::instance()) {
            qAddPostRoutine(&LargeReads::shutDown);
            s.postRoutineAdded = true;
        }
    }
    return s.receiver;
}

void largeReadDone(const std::shared_ptr<LargeReads::Job> &job)
{
    auto &pending = largeReadsState().pending;
    // The job leaves pending before it is resumed, so a later shutDown does not resume it again;
    // the resumed coroutine may itself push a new read onto pending.
    std::erase(pending, job);
    job->resume();
}

void LargeReceiver::start(const std::shared_ptr<LargeReads::Job> &job)
{
    QNetworkRequest request = job->request;
    // Only kept reads look up, and create, an entry. If-None-Match goes out only when both a reply
    // and its ETag are held, and a copy of the held reply travels with the request as `asked`, so
    // a 304 is answered from it even if the entry changes before the reply comes.
    HeldAddress *address = job->keep ? &addresses[request.url().toString()] : nullptr;
    std::optional<ApiReply> asked;
    if (address && address->held && !address->etag.isEmpty()) {
        request.setRawHeader("If-None-Match", address->etag);
        asked = address->held;
    }
    // The buffer is shared by the three handlers below, which run after this call returns.
    auto body = std::make_shared<QByteArray>(address ? takeSpare(address->spare) : QByteArray());
    QNetworkReply *reply = network()->get(request);
    ApiService::noteWhenSent(reply);
    // A known Content-Length reserves the whole body at once: length 5000000 on an empty buffer
    // reserves 5000000 plus padding, so later chunks fit without a reallocation.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > 0)
            ensureRoom(*body, length - body->size());
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body] { drain(reply, *body); });
    // With the receiver as context and single-shot, finished() runs once, on this thread, with the
    // job, the buffer and `asked` captured by value.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, job, body, asked] { finished(reply, job, *body, asked); }, Qt::SingleShotConnection);
}

void LargeReceiver::finished(QNetworkReply *reply, const std::shared_ptr<LargeReads::Job> &job, QByteArray &body,
                             const std::optional<ApiReply> &asked)
{
    // Bytes still buffered in the reply are taken before parsing, and the padding past the end is
    // ensured even for an empty body.
    drain(reply, body);
    ensureRoom(body, 0); // the byte readers read in place
    try {
        ApiReply out = ApiService::readReply(reply, job->session, false, &body);
        // The entry is found again by the URL of the request that was sent, the same text start()
        // used.
        if (job->keep)
            keep(addresses[reply->request().url().toString()], out, asked);
        job->reply = std::move(out);
    } catch (const ApiError &e) {
        // A failure leaves reply empty, so await_resume throws the failure recorded here.
        job->failure = ApiFailure{e.message(), e.kind(), e.userText()};
    } catch (const std::exception &e) {
        job->failure = ApiFailure{QString::fromUtf8(e.what())};
    }
    reply->deleteLater();
    // The completion is queued to the application object, so pending is changed and the coroutine
    // resumed on that thread only.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [job] { largeReadDone(job); }, Qt::QueuedConnection);
}

// `reply` holds the buffer it was received into: the address keeps it for the next body, or
// holds the reply itself when it names an ETag.
void LargeReceiver::keep(HeldAddress &address, ApiReply &reply, const std::optional<ApiReply> &asked)
{
    // A 304 to a conditional request: its own raw body becomes the spare, and the answer is
    // rebuilt from the held reply, which stays held with its ETag.
    if (reply.status == 304 && asked) {
        address.spare = std::move(reply.rawBody);
        reply = fromHeld(*asked, reply);
        return;
    }
    const QString etag = reply.headers.value(QStringLiteral("etag")).trimmed();
    // Only a complete 200 with an ETag is held; its body hash is computed here, on this thread,
    // when the body is UTF-8.
    if (reply.status == 200 && !reply.cutShort && !etag.isEmpty()) {
        if (reply.rawIsUtf8)
            reply.bodyHash = ReplyReaders::bodyHash(reply.rawBody);
        ApiReply held = reply;
        held.headers.remove(QStringLiteral("set-cookie"));
        // The body held before is the next one's buffer, once its readers are done with it.
        address.spare = address.held ? address.held->rawBody : QByteArray();
        address.held = std::move(held);
        address.etag = etag.toLatin1();
        return;
    }
    // A 200 without an ETag lets go of what was held; other statuses leave it in place. Either way
    // the received body becomes the spare.
    if (reply.status == 200) {
        // A reply without an ETag: nothing to ask after it.
        address.held.reset();
        address.etag.clear();
    }
    address.spare = reply.rawBody;
}

} // namespace

LargeReads::Read::Read(QNetworkRequest request, quint64 session, bool keep) : job(std::make_shared<Job>())
{
    job->request = std::move(request);
    job->session = session;
    job->keep = keep;
}

void LargeReads::Read::await_suspend(std::coroutine_handle<> handle)
{
    // The handle is set and the job listed before start is queued, so largeReadDone and shutDown
    // always find both.
    job->waiter = handle;
    largeReadsState().pending.push_back(job);
    LargeReceiver *receiver = largeReceiver();
    QMetaObject::invokeMethod(receiver, [receiver, job = job] { receiver->start(job); }, Qt::QueuedConnection);
}

ApiReply LargeReads::Read::await_resume()
{
    // No reply means a failed read or a shutDown before the answer; both throw the recorded
    // failure.
    if (!job->reply)
        throw ApiError(job->failure.reason, job->failure.kind, job->failure.userText);
    return std::move(*job->reply);
}

void LargeReads::forgetHeld()
{
    // Nothing is queued when the thread was never started.
    if (LargeReceiver *receiver = largeReadsState().receiver)
        QMetaObject::invokeMethod(receiver, [receiver] { receiver->forget(); }, Qt::QueuedConnection);
}

void LargeReads::dropConnections()
{
    if (LargeReceiver *receiver = largeReadsState().receiver)
        QMetaObject::invokeMethod(receiver, [receiver] { receiver->dropConnections(); }, Qt::QueuedConnection);
}

void LargeReads::shutDown()
{
    LargeReadsState &s = largeReadsState();
    // Cleared so that a later largeReceiver adds the routine again.
    s.postRoutineAdded = false;
    if (s.thread) {
        LargeReceiver *receiver = s.receiver;
        // Blocking, so the replies are aborted and the manager deleted on the receiver's thread
        // before that thread is quit; the receiver is deleted here only after wait returns.
        QMetaObject::invokeMethod(receiver, [receiver] { receiver->stop(); }, Qt::BlockingQueuedConnection);
        s.thread->quit();
        s.thread->wait();
        delete s.receiver;
        delete s.thread;
        s.receiver = nullptr;
        s.thread = nullptr;
    }
    // Their answers were posted to an event loop that no longer runs.
    for (const auto &job : std::exchange(s.pending, {}))
        job->resume();
}

} // namespace ApiDetail
