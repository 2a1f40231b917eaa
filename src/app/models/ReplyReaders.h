#pragma once
// The refresh's large replies (/patients, /queue, /orders) read straight from their UTF-8 bytes
// into records, with the reading rules of JsonRead: lenient about missing keys, strict about
// types, and one broken entry makes the whole list unreadable. A body that is not well-formed
// JSON is no JSON object, as with Qt's parser. Pure: safe on any thread.

#include "models/Appointment.h"
#include "models/Patient.h"
#include "models/Prescription.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ReplyReaders {

// Where an entry's bytes stand in the body they were read from, and their fingerprint.
struct EntryMark {
    quint64 hash = 0;
    qint32 offset = 0;
    qint32 length = 0;
    qint32 memo = -1; // the memo entry whose record it took (ListMemo); -1: read afresh
};

// A list's records; for the queue and the orders also, per entry, the PatientKeys that its
// patient object carried (0 for a record taken from a memo). A read that fingerprints its
// entries (ReadMemo) also marks each one, and keeps the bytes the marks point into.
template <class T>
struct Entries {
    QList<T> records;
    QList<quint16> carried;
    std::vector<EntryMark> marks;
    QByteArray body;
};

// What a refresh made of each entry of a list the last time: the fingerprint of its bytes and
// the record that stood for it in the held state afterwards. It is only ever read for its
// pointers and texts of its own: nothing is read through a record in it, which the UI thread
// may be changing meanwhile.
template <class T>
struct ListMemo {
    struct Entry {
        quint64 hash = 0;
        T record;
        // The patients: the mobile number as read (before entries were laid over it). The
        // queue's and the orders': that of the patient the entry points at.
        QString mobile;
        // The queue's and the orders' entries: the id of the patient the entry named, the
        // record it pointed at afterwards, how many entries named that patient and which of
        // them this one was (the queue's first, in order, then the orders').
        QString patientId;
        PatientPtr merged;
        qsizetype group = 0;
        qsizetype rank = 0;
        // The patients: entries were laid over the record. The entries: the patient list had
        // the patient they were laid over.
        bool overlaid = false;
    };
    std::vector<Entry> entries;
    qsizetype hits = 0; // how many entries its read took from the memo before it
};

// A read that fingerprints its entries, and takes the record of `last` for an entry whose
// bytes it finds there (at the same place, or a place or two on from where the last one was
// found). When the last read found few, it reads each entry first and fingerprints it after.
template <class T>
struct ReadMemo {
    std::shared_ptr<const ListMemo<T>> last;
    bool fingerprint = false;
};

// One reply envelope: {"status": "success", "<list>": [...]} in any key order.
template <class T>
struct Reply {
    bool isObject = false; // the body is one well-formed JSON object
    bool success = false;  // its "status" is the text "success"
    QString status;        // the text form of "status" ("null" when absent), for log lines
    std::optional<Entries<T>> list; // nullopt: absent, not an array, or an entry broke a rule
    QString error;         // why the body or the list did not read
};

// Padding beyond the size that lets the readers use a body without copying it.
constexpr qsizetype padding = 64;

// A body's fingerprint (its bytes hashed), so a reply with the last one's bytes need not be read.
quint64 bodyHash(const QByteArray &utf8);

Reply<PatientPtr> patients(const QByteArray &utf8, const ReadMemo<PatientPtr> &memo = {});       // "patients"
Reply<AppointmentPtr> queue(const QByteArray &utf8, const ReadMemo<AppointmentPtr> &memo = {});   // /queue "appointments"
Reply<PrescriptionPtr> orders(const QByteArray &utf8, const ReadMemo<PrescriptionPtr> &memo = {}); // /orders "orders"

// Entry `i` of a marked list read afresh from its bytes, by the list's rules: the record and
// the keys its patient carried. nullopt, with the reason in *error, when it does not read.
std::optional<std::pair<PatientPtr, quint16>> reread(const Entries<PatientPtr> &list, qsizetype i, QString *error = nullptr);
std::optional<std::pair<AppointmentPtr, quint16>> reread(const Entries<AppointmentPtr> &list, qsizetype i,
                                                         QString *error = nullptr);
std::optional<std::pair<PrescriptionPtr, quint16>> reread(const Entries<PrescriptionPtr> &list, qsizetype i,
                                                          QString *error = nullptr);

// One JSON value (a list, or one entry) in its text form, as the QJsonValue readers hand it
// over. nullopt, with the reason in *error, when it does not read.
std::optional<QList<PatientPtr>> patientList(const QByteArray &json, QString *error = nullptr);
std::optional<Entries<AppointmentPtr>> appointmentList(const QByteArray &json, QString *error = nullptr);
std::optional<Entries<PrescriptionPtr>> prescriptionList(const QByteArray &json, QString *error = nullptr);
std::optional<PatientPtr> patientEntry(const QByteArray &json, Patient::Context context, QString *error = nullptr);
std::optional<AppointmentPtr> appointmentEntry(const QByteArray &json, QString *error = nullptr);
std::optional<PrescriptionPtr> prescriptionEntry(const QByteArray &json, QString *error = nullptr);
std::optional<PrescribedMedicine> medicineEntry(const QByteArray &json, QString *error = nullptr);

} // namespace ReplyReaders
