/*
 * Reads one patient's visit history into its Remote, with the fixed failureText replacing the
 * server's own reason.
 */
#include "providers/PatientHistoryStore.h"

#include "services/ApiService.h"

PatientHistoryStore::PatientHistoryStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(remote, ticket);
}

QCoro::Task<> PatientHistoryStore::load(QString patientId)
{
    auto loading = Store::load(remote, ticket, ApiService::getPatientHistory(patientId), failureText);
    co_await std::move(loading);
}
