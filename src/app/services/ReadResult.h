#pragma once
// What a read from the server came to: the value, or why there is none in plain words.

#include "services/WriteResult.h"

#include <QString>

#include <optional>
#include <utility>

// Reads like the optional it replaces (`if (result)`, `*result`, `result->`), and carries the
// reason of a failure: the server's own "message", else an ApiText text.
template <class T>
struct ReadResult {
    std::optional<T> value;
    QString error; // empty when the read succeeded
    int status = 0; // HTTP status; 0 when no reply came

    explicit operator bool() const { return value.has_value(); }
    bool has_value() const { return value.has_value(); }
    const T &operator*() const & { return *value; }
    T &operator*() & { return *value; }
    T &&operator*() && { return std::move(*value); }
    const T *operator->() const { return &*value; }
    T *operator->() { return &*value; }
    template <class U>
    T value_or(U &&fallback) const & { return value.value_or(std::forward<U>(fallback)); }

    static ReadResult ok(T v, int status = 200)
    {
        ReadResult r;
        r.value = std::move(v);
        r.status = status;
        return r;
    }
    static ReadResult failed(QString why, int status = 0)
    {
        ReadResult r;
        r.error = std::move(why);
        r.status = status;
        return r;
    }
};

// A failed read told in a screen's words: `unreachable` (its fixed text, which blames the
// connection) when the server could not be reached, else `failed` (what could not be read)
// followed by the reason, the server's own words or that its answer could not be read.
inline QString readFailureText(const QString &failed, const QString &unreachable, const QString &reason)
{
    const QString why = reason.trimmed();
    if (why.isEmpty() || why == ApiText::cannotReach)
        return unreachable;
    return failed + QLatin1Char(' ') + why;
}
