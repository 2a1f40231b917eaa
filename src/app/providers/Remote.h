#pragma once
// The outcome types of reads: Remote<T>, what a screen shows of one read (the value held, and
// whether it is idle, loading, ok or failed, with the failure's plain text), and
// RequestTicket, which lets the newest of overlapping reads decide.

#include <QString>

#include <memory>
#include <optional>
#include <utility>

// A value read from the server and the state of its latest read. A failed read keeps the value
// it held (a screen may keep showing it beside the failure) and reports failed, so "failed"
// is never mistaken for "none".
template <class T>
class Remote
{
public:
    enum class State { Idle, Loading, Ok, Failed };

    State state() const { return current; }
    bool isIdle() const { return current == State::Idle; }
    bool isLoading() const { return current == State::Loading; }
    bool isOk() const { return current == State::Ok; }
    bool isFailed() const { return current == State::Failed; }
    // True once some read has succeeded (also while a later read loads or after it failed).
    bool hasValue() const { return held.has_value(); }
    // The held value, or an empty T before the first success.
    const T &value() const { return held ? *held : empty(); }
    // The plain-words failure text of the latest read; empty unless failed.
    const QString &error() const { return failure; }

    void startLoading()
    {
        current = State::Loading;
        failure.clear();
    }
    void succeed(T value)
    {
        held = std::move(value);
        current = State::Ok;
        failure.clear();
    }
    void fail(QString why)
    {
        current = State::Failed;
        failure = std::move(why);
    }
    // Back to idle and empty (a value that belongs to another branch or user).
    void clear()
    {
        held.reset();
        current = State::Idle;
        failure.clear();
    }

private:
    static const T &empty()
    {
        static const T none{};
        return none;
    }
    std::optional<T> held;
    State current = State::Idle;
    QString failure;
};

// Newest request wins: each read takes a stamp before it sends; when its reply lands, it
// applies it only while its stamp is still current. Taking a new stamp, or drop(), makes
// every older stamp stale, so an older reply that lands late is thrown away and the newest
// read alone ends the spinner. A stamp stays safe to ask after its ticket is gone.
class RequestTicket
{
public:
    class Stamp
    {
    public:
        bool isCurrent() const
        {
            const auto latest = counter.lock();
            return latest && *latest == number;
        }

    private:
        friend class RequestTicket;
        Stamp(std::weak_ptr<const quint64> counter, quint64 number) : counter(std::move(counter)), number(number) {}
        std::weak_ptr<const quint64> counter;
        quint64 number = 0;
    };

    Stamp take() { return Stamp(counter, ++*counter); }
    // Drops every read in flight (for example when the data they would fill is cleared).
    void drop() { ++*counter; }

private:
    std::shared_ptr<quint64> counter = std::make_shared<quint64>(0);
};
