#include "providers/PatientHistoryStore.h"

#include "services/ApiService.h"

#include <QPointer>

QCoro::Task<> PatientHistoryStore::load(QString patientId)
{
    QPointer<PatientHistoryStore> self(this);
    const quint64 stamp = ++latest;
    current = State::Loading;
    emit changed();
    auto request = ApiService::getPatientHistory(patientId);
    const std::optional<QList<QJsonObject>> reply = co_await std::move(request);
    if (!self || stamp != latest)
        co_return;
    if (reply) {
        list = *reply;
        current = State::Ok;
    } else {
        current = State::Failed;
    }
    emit changed();
}
