#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "Sessions.h"

#include <QHash>

#include <optional>
#include <vector>

// One table of records. Lookups by id go through an index that keeps itself true without
// the routes' help: a lookup that misses, or finds another record at the indexed place,
// rebuilds it first, so appends, erases and edits in place need no bookkeeping.
class Table : public std::vector<QJsonObject> {
public:
    using std::vector<QJsonObject>::vector;

    QJsonObject *byId(qint64 id);
    const QJsonObject *byId(qint64 id) const;
    // The largest id plus one (1 for an empty table).
    qint64 nextId() const;

private:
    const QJsonObject *lookUp(qint64 id) const;
    void rebuild() const;

    mutable QHash<qint64, size_t> positions_;
};

// The clinic's records, kept as JSON objects in the shape they are saved in (the seed
// file and the state file share it), and their forms on the wire. Not thread-safe:
// the router holds one lock around every request.
class ClinicStore {
public:
    using Table = ::Table;

    Table branches, users, patients, appointments, prescriptions, dispensings, dueLogs, closings, symptoms,
        attachments, outbox;
    QJsonObject whatsapp;  // one object per sender account: "morning", "evening", "courier"
    Sessions sessions;     // saved with the records, so a restart keeps everybody signed in

    // Reads a seed or state file; plain "password" fields are replaced by digests.
    bool load(const QString &path, QString *error);
    bool save(const QString &path, QString *error) const;

    static QJsonObject *find(Table &table, qint64 id) { return table.byId(id); }
    static const QJsonObject *find(const Table &table, qint64 id) { return table.byId(id); }
    static qint64 nextId(const Table &table) { return table.nextId(); }
    QJsonObject *userByEmail(const QString &email);
    // The patients whose mobile is exactly `mobile` (ten digits), in table order; nullopt when
    // some stored mobile is not ten digits, so the caller must search by text instead.
    std::optional<std::vector<const QJsonObject *>> patientsWithMobile(const QString &mobile) const;
    // Every appointment counted by patient, for the visit counts of a patient list.
    const QHash<qint64, int> &visitCounts() const;

    // Tops the records up to `patients` patients, with today's queue and a list of orders to
    // match (a tenth of that each, in the first branch), so the app can be tried at the size
    // of a clinic network. Made up the same way every time; does nothing when there are
    // that many already.
    void growTo(int patients);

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
    static bool isTenDigits(const QString &text);
    static double round2(double v);

private:
    int visitsOf(qint64 patientId) const;
    QString doctorName(qint64 doctorId) const;

    struct MobileIndex {
        const QJsonObject *data = nullptr;
        size_t size = 0;
        bool usable = false; // every mobile is ten digits
        QHash<QString, std::vector<size_t>> positions;
    };
    mutable MobileIndex mobiles_;
    struct VisitIndex {
        const QJsonObject *data = nullptr;
        size_t size = 0;
        QHash<qint64, int> counts;
    };
    mutable VisitIndex visits_;
};
