#include "providers/PatientSearchStore.h"

#include "services/ApiService.h"

namespace {

QCoro::Task<ReadResult<QList<PatientPtr>>> lookUp(QString query)
{
    auto request = ApiService::getPatients(query);
    std::optional<QList<PatientPtr>> answer = co_await std::move(request);
    if (!answer)
        co_return ReadResult<QList<PatientPtr>>::failed(PatientSearchStore::failureText);
    co_return ReadResult<QList<PatientPtr>>::ok(std::move(*answer));
}

} // namespace

QCoro::Task<> PatientSearchStore::search(QString query)
{
    auto reading = load(found, ticket, lookUp(std::move(query)));
    co_await std::move(reading);
}
