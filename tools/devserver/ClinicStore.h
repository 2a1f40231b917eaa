#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "Sessions.h"

#include <vector>

// The clinic's records, kept as JSON objects in the shape they are saved in (the seed
// file and the state file share it), and their forms on the wire. Not thread-safe:
// the router holds one lock around every request.
class ClinicStore {
public:
    using Table = std::vector<QJsonObject>;

    Table branches, users, patients, appointments, prescriptions, dispensings, dueLogs, closings, symptoms,
        attachments, outbox;
    QJsonObject whatsapp;  // one object per sender account: "morning", "evening", "courier"
    Sessions sessions;     // saved with the records, so a restart keeps everybody signed in

    // Reads a seed or state file; plain "password" fields are replaced by digests.
    bool load(const QString &path, QString *error);
    bool save(const QString &path, QString *error) const;

    static QJsonObject *find(Table &table, qint64 id);
    static const QJsonObject *find(const Table &table, qint64 id);
    static qint64 nextId(const Table &table);
    QJsonObject *userByEmail(const QString &email);

    QString userName(qint64 id) const;
    QString branchName(qint64 id) const;
    QString nextUhid() const;
    QString nextToken(qint64 branchId, const QDate &day) const;

    // Wire forms, with the keys and JSON types the client reads.
    QJsonObject branchWire(const QJsonObject &b) const;
    QJsonObject branchMasterWire(const QJsonObject &b) const;
    QJsonObject userWire(const QJsonObject &u) const;
    QJsonObject patientWire(const QJsonObject &p) const;
    QJsonObject appointmentWire(const QJsonObject &a) const;
    QJsonObject orderWire(const QJsonObject &rx) const;
    QJsonObject historyEntry(const QJsonObject &rx) const;
    QJsonObject courierOrderWire(const QJsonObject &rx) const;
    QJsonObject attachmentWire(const QJsonObject &a, const QString &origin) const;
    QJsonObject closingWire(const QJsonObject &c) const;

    // Money moved in one branch (0: every branch) over a range of days.
    struct Takings {
        double cashDispensed = 0, onlineDispensed = 0, cashDues = 0, onlineDues = 0;
        double billed = 0, dueGenerated = 0, dueCollected = 0;
        double cash = 0, upi = 0, card = 0;  // by payment method, dispensing and dues together
        QJsonArray dispensings, dueLogs;      // the closing screen's rows
        QJsonArray pharmacyRows;              // the pharmacy report's rows
    };
    Takings takings(qint64 branchId, const QDate &from, const QDate &to) const;

    static bool isCash(const QString &mode);
    static double round2(double v);

private:
    int visitsOf(qint64 patientId) const;
    QString doctorName(qint64 doctorId) const;
};
