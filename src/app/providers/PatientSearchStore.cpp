/*
 * Runs one screen's patient search through the store's ticketed load, and replaces every failure's
 * reason with the fixed failureText.
 */
#include "providers/PatientSearchStore.h"

#include "services/ApiService.h"

namespace {

// Success passes through unchanged; only the error text is swapped.
QCoro::Task<ReadResult<QList<PatientPtr>>> lookUp(QString query)
{
    auto request = ApiService::getPatients(query);
    ReadResult<QList<PatientPtr>> answer = co_await std::move(request);
    if (!answer)
        co_return ReadResult<QList<PatientPtr>>::failed(PatientSearchStore::failureText);
    co_return ReadResult<QList<PatientPtr>>::ok(std::move(*answer));
}

} // namespace

PatientSearchStore::PatientSearchStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(found, ticket);
}

QCoro::Task<> PatientSearchStore::search(QString query)
{
    auto reading = load(found, ticket, lookUp(std::move(query)));
    co_await std::move(reading);
}
