#pragma once
// The large reads (ApiService::getRaw: the refresh's patients, queue and orders) on a thread of
// their own. A network manager there takes each reply's bytes as they come into a buffer kept
// for the address from one read to the next, with room past its end for the byte readers: the
// UI thread sees no chunk of it, and no refresh maps a body's worth of fresh memory. A reply that
// names an ETag is held (for the addresses a caller keeps); the next read of that address asks
// with If-None-Match, and a 304 answers the held body again, so the bytes are not sent twice.

#include "services/ApiService.h"

#include <QNetworkRequest>

#include <coroutine>
#include <memory>

namespace ApiDetail {

class LargeReads
{
public:
    struct Job;

    // Resumes its coroutine on the UI thread with the reply as ApiService::readReply reads it,
    // or throws its ApiError. `keep`: the address's reply may be held for If-None-Match.
    class Read
    {
    public:
        Read(QNetworkRequest request, quint64 session, bool keep);
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        ApiReply await_resume();

    private:
        std::shared_ptr<Job> job;
    };
    static Read get(QNetworkRequest request, quint64 session, bool keep) { return Read(std::move(request), session, keep); }

    // Lets go of every held reply (the session ended): the next reads ask for everything.
    static void forgetHeld();
    // Connections opened under the old trust are not reused (ApiService::setCaFile).
    static void dropConnections();
    // Before the application object goes: aborts what is in flight and ends the thread; the
    // reads still awaited end at once with no reply.
    static void shutDown();
};

} // namespace ApiDetail
