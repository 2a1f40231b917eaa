/*
 * Reads the branch's queue back and returns the patient's first entry whose id was not held before
 * the booking; a failed read gives nullopt.
 */
#include "providers/WriteCheck.h"

#include "services/ApiService.h"

QCoro::Task<std::optional<AppointmentPtr>> WriteCheck::newBooking(QString branchId, QString patientId, QSet<QString> heldIds)
{
    auto reading = ApiService::getQueue(branchId);
    const auto queue = co_await std::move(reading);
    if (!queue)
        co_return std::nullopt;
    for (const AppointmentPtr &a : queue->records)
        if (a && a->patient && a->patient->id == patientId && !heldIds.contains(a->id))
            co_return a;
    co_return AppointmentPtr();
}

