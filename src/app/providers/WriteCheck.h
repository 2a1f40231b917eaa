#pragma once
// After a write whose answer was lost: the records it would change are read back, the user
// is told meanwhile (ClinicProvider::checkingWrite, ApiText::checking), and the write is
// judged by what they show. Every provider and store reads back through here.

#include "models/Appointment.h"
#include "providers/ClinicProvider.h"
#include "services/WriteResult.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace WriteCheck {

// One read of the records, between the clinic state's checkingWrite() and checkedWrite()
// (said before the read starts, so whoever listens sees the whole read). No clinic state:
// nobody is told.
template <class Read>
QCoro::Task<typename std::invoke_result_t<Read>::value_type> readBack(QPointer<ClinicProvider> clinic, Read read)
{
    if (clinic)
        emit clinic->checkingWrite();
    auto reading = read();
    auto result = co_await std::move(reading);
    if (clinic)
        emit clinic->checkedWrite();
    co_return result;
}

// Whether the records read back show the write saved; nullopt when they could not be read
// or cannot tell.
using Check = std::function<QCoro::Task<std::optional<bool>>()>;

// `result` as it is unless it is unconfirmed; then checked by what `check` finds, which is
// read between checkingWrite() and checkedWrite().
inline QCoro::Task<WriteResult> confirmed(QPointer<ClinicProvider> clinic, WriteResult result, Check check)
{
    if (!result.unconfirmed() || !check)
        co_return result;
    auto checking = readBack(clinic, std::move(check));
    const std::optional<bool> saved = co_await std::move(checking);
    co_return result.checked(saved);
}

// `result` as it is unless it is unconfirmed; then `find` reads back the record the write
// would have made (a task of std::optional<Ptr>: null when the records show none, nullopt when
// they could not be read), and the write is saved when there is one. The record found goes
// to `found`.
template <class Ptr, class Find>
QCoro::Task<WriteResult> confirmedBy(QPointer<ClinicProvider> clinic, WriteResult result, Find find, Ptr *found)
{
    if (!result.unconfirmed())
        co_return result;
    auto reading = readBack(clinic, std::move(find));
    const std::optional<Ptr> made = co_await std::move(reading);
    if (made && *made && found)
        *found = *made;
    co_return result.checked(made ? std::optional<bool>(*made != nullptr) : std::nullopt);
}

// The queue entry a booking made: the patient's entry in the branch's queue that was not
// among `heldIds`; null when the queue shows none, nullopt when it could not be read.
QCoro::Task<std::optional<AppointmentPtr>> newBooking(QString branchId, QString patientId, QSet<QString> heldIds);

} // namespace WriteCheck
