#pragma once
// The base of a family's store: its own changed() and the one way a store reads into a
// Remote<T>. A store changes nothing before the server answers.

#include "providers/Remote.h"
#include "services/ReadResult.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <utility>

class ClinicProvider;

class Store : public QObject
{
    Q_OBJECT
public:
    // `clinic` gives the active branch and the signed-in user; it outlives the store.
    explicit Store(ClinicProvider *clinic, QObject *parent = nullptr);
    ClinicProvider *clinic() const;

signals:
    // Once per change, synchronously.
    void changed();

protected:
    void notify() { emit changed(); }

    // Loading and a notify; then the value (ok) or the failure (failed, the value kept) and a
    // notify. A read overtaken by a newer one on the same ticket changes nothing and notifies
    // nobody. `failureText` stands in for the read's own reason where a screen's text is fixed.
    // Answers whether this read's value was taken.
    template <class T>
    QCoro::Task<bool> load(Remote<T> &remote, RequestTicket &ticket, QCoro::Task<ReadResult<T>> read,
                           std::optional<QString> failureText = std::nullopt);

private:
    QPointer<ClinicProvider> provider;
};

template <class T>
QCoro::Task<bool> Store::load(Remote<T> &remote, RequestTicket &ticket, QCoro::Task<ReadResult<T>> read,
                              std::optional<QString> failureText)
{
    QPointer<Store> self(this);
    const RequestTicket::Stamp stamp = ticket.take();
    remote.startLoading();
    notify();
    ReadResult<T> result = co_await std::move(read);
    if (!self || !stamp.isCurrent())
        co_return false;
    const bool ok = result.has_value();
    if (ok)
        remote.succeed(std::move(*result.value));
    else
        remote.fail(failureText.value_or(result.error));
    notify();
    co_return ok;
}
