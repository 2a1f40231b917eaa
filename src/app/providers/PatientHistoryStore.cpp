#include "providers/PatientHistoryStore.h"

#include "services/ApiService.h"

#include <QPointer>

QCoro::Task<> PatientHistoryStore::load(QString patientId)
{
    QPointer<PatientHistoryStore> self(this);
    const RequestTicket::Stamp stamp = ticket.take();
    remote.startLoading();
    emit changed();
    auto request = ApiService::getPatientHistory(patientId);
    const std::optional<QList<QJsonObject>> reply = co_await std::move(request);
    if (!self || !stamp.isCurrent())
        co_return;
    if (reply)
        remote.succeed(*reply);
    else
        remote.fail(failureText);
    emit changed();
}
