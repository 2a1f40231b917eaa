#pragma once
// The pharmacy report of one branch over a range of days. The report screen owns its store,
// so a report lives as long as the screen that asked for it.

#include "models/PharmacyReport.h"
#include "providers/Store.h"

#include <QString>

class PharmacyReportStore : public Store
{
    Q_OBJECT
public:
    explicit PharmacyReportStore(ClinicProvider *clinic, QObject *parent = nullptr);

    // A failed read keeps what an earlier one brought and says why.
    const Remote<PharmacyReport> &report() const { return remote; }

    // Days as "yyyy-MM-dd", sent as given (a from day after the to day too). The newest
    // call decides.
    QCoro::Task<> load(QString branchId, QString fromDate, QString toDate);

private:
    Remote<PharmacyReport> remote;
    RequestTicket ticket;
};
