#pragma once
// The base of a family's store: its own changed(), the one way a store reads into a
// Remote<T>, and what it does when the user signs out or the active branch changes. A store
// changes nothing before the server answers.

#include "providers/Remote.h"
#include "services/ReadResult.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ClinicProvider;

class Store : public QObject
{
    Q_OBJECT
public:
    // `clinic` gives the active branch and the signed-in user and says when either changes;
    // it outlives the store. None: a store on its own, which nothing drops.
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

    // A value of the signed-in user: at sign-out the remote is emptied and the reads on its
    // ticket in flight are dropped, before onSignedOut() and one notify. Both members outlive
    // the registration (they are the store's own).
    template <class T>
    void dropsAtSignOut(Remote<T> &remote, RequestTicket &ticket);

    // After the held values were emptied at sign-out; for what else the store keeps.
    virtual void onSignedOut() {}
    // The clinic state switched to another branch (its id changed). A store whose value
    // belongs to the active branch reads it again here; by default nothing happens.
    virtual void onActiveBranchChanged() {}

private:
    void dropAfterSignOut();
    QPointer<ClinicProvider> provider;
    // Each empties one remote and answers whether it held anything (a value or a read).
    std::vector<std::function<bool()>> signOutDrops;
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

template <class T>
void Store::dropsAtSignOut(Remote<T> &remote, RequestTicket &ticket)
{
    signOutDrops.push_back([&remote, &ticket] {
        ticket.drop();
        const bool held = !remote.isIdle() || remote.hasValue();
        remote.clear();
        return held;
    });
}
