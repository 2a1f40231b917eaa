#pragma once
// The doctor's and the admin's reports over a range of days. Each report screen owns its
// store, so a report lives as long as the screen that asked for it; the newest read decides,
// and a failed read keeps what an earlier one brought and says why.

#include "models/AdminReport.h"
#include "models/DoctorReport.h"
#include "providers/Store.h"

#include <QString>

#include <optional>

class DoctorReportStore : public Store
{
    Q_OBJECT
public:
    explicit DoctorReportStore(ClinicProvider *clinic, QObject *parent = nullptr);

    const Remote<DoctorReport> &report() const { return remote; }

    // The signed-in doctor's report for the active branch, days as "yyyy-MM-dd". Refused
    // without a request when the signed-in user has no id: no other doctor stands in.
    QCoro::Task<> load(QString fromDate, QString toDate);

private:
    Remote<DoctorReport> remote;
    RequestTicket ticket;
};

class AdminReportStore : public Store
{
    Q_OBJECT
public:
    explicit AdminReportStore(ClinicProvider *clinic, QObject *parent = nullptr);

    const Remote<AdminReport> &report() const { return remote; }

    // branchId none: every branch.
    QCoro::Task<> load(std::optional<QString> branchId, QString fromDate, QString toDate);

private:
    Remote<AdminReport> remote;
    RequestTicket ticket;
};
