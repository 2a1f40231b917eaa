#pragma once
// A patient's past consultations as the server's history lists them, read for the screen
// that owns the store.

#include "models/VisitHistory.h"
#include "providers/Store.h"

#include <QList>
#include <QString>

class PatientHistoryStore : public Store
{
    Q_OBJECT
public:
    static inline const QString failureText = QStringLiteral("The past consultations could not be loaded.");

    explicit PatientHistoryStore(ClinicProvider *clinic, QObject *parent = nullptr);

    // The visits in the server's order; a failed read keeps what an earlier one brought.
    const Remote<QList<HistoryVisit>> &history() const { return remote; }

    // The newest call decides; an older reply that lands later is dropped.
    QCoro::Task<> load(QString patientId);

private:
    Remote<QList<HistoryVisit>> remote;
    RequestTicket ticket;
};
