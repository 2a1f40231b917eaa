#pragma once
// One branch's closing for one day (/closing/daily) and an entry of the admin's closing list
// (/closing/daily/list "reports"). All figures are the server's; the client only shows them.
// Reading is lenient inside the reply: a missing or unreadable amount is 0, a text that is
// missing takes its default, a list that is no list is empty and an entry that is no object is
// skipped. A day's "summary" that is missing or no object makes the reply unreadable.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// One dispensing of the day ("dispensings").
struct ClosingDispensing
{
    QString rxNumber;      // "rx_number"
    QString patientName;   // "patient_name"
    QString patientMobile; // "patient_mobile"
    QString time;          // "time", as the server writes it
    QString paymentMode;   // "payment_mode"
    double billAmount = 0; // "bill_amount"
    double amountPaid = 0; // "amount_paid"
    double dueAdded = 0;   // "due_added"
};

// One dues collection of the day ("due_logs").
struct ClosingDueLog
{
    QString time;
    QString patientName;
    QString patientMobile;
    QString collectedBy;               // "collected_by"
    QString paymentMode;
    QString notes = QStringLiteral("-"); // "-" when missing
    double amountCollected = 0;        // "amount_collected"
};

struct DailyClosing
{
    // "summary"
    double totalCash = 0;
    double totalOnline = 0;
    double totalOverall = 0;
    double cashDispensed = 0;
    double cashDueCollected = 0;
    double onlineDispensed = 0;
    double onlineDueCollected = 0;
    double dueGenerated = 0;
    double dueCollected = 0;
    // "closing_report": none when absent or null (the day was not submitted).
    bool hasReport = false;
    std::optional<QString> reportStatus; // its "status"; none when missing
    QList<ClosingDispensing> dispensings;
    QList<ClosingDueLog> dueLogs;
    QJsonObject raw; // the whole reply

    static inline const QString pendingSubmission = QStringLiteral("Pending Submission");
    // "Pending Submission" without a report, else the report's status (none when missing).
    std::optional<QString> statusWord() const;
    // Only a day without a report may be submitted.
    bool canSubmit() const { return !hasReport; }

    // The whole reply must be a JSON object with a "summary" object; nullopt otherwise.
    static std::optional<DailyClosing> fromJson(const QJsonValue &reply, QString *error = nullptr);
};

// One submitted closing of the admin's list.
struct ClosingReport
{
    QString id;                  // written into the approve and reset requests
    QString formattedReportDate; // "formatted_report_date"
    QString branchName;          // "branch_name"
    QString closedByName = QStringLiteral("Staff"); // "closed_by_name"
    double cashCollection = 0;
    double onlineCollection = 0;
    double dueGenerated = 0;
    double dueCollected = 0;
    double totalAmount = 0;
    QString status; // "pending_approval", "approved", or anything else (not submitted)
    QJsonObject raw;

    bool isPendingApproval() const { return status == QLatin1String("pending_approval"); }
    bool isApproved() const { return status == QLatin1String("approved"); }

    static std::optional<ClosingReport> fromJson(const QJsonValue &entry, QString *error = nullptr);
    // The list reply's "reports": absent or null reads as none; a value that is no array, or
    // an entry that is no object, makes the list unreadable.
    static std::optional<QList<ClosingReport>> listFromReply(const QJsonObject &reply, QString *error = nullptr);
};
