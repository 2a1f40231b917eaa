#pragma once
// The server's patient lookup of one screen: the patients that match a cleaned query,
// across every branch. Each screen keeps its own.

#include "models/Patient.h"
#include "providers/Store.h"

#include <QList>
#include <QString>

class PatientSearchStore : public Store
{
    Q_OBJECT
public:
    static inline const QString failureText =
        QStringLiteral("The search could not be completed. Check the connection and try again.");

    explicit PatientSearchStore(ClinicProvider *clinic, QObject *parent = nullptr);

    // The matches of the newest search; a failed one keeps the last matches and reports failed.
    const Remote<QList<PatientPtr>> &results() const { return found; }
    // The query as sent: already cleaned, never empty. The newest search decides.
    QCoro::Task<> search(QString query);

private:
    Remote<QList<PatientPtr>> found;
    RequestTicket ticket;
};
