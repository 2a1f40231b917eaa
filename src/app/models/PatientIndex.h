#pragma once
// The id -> position index of the shared patient list, kept with the list from one refresh to
// the next. Ids that are canonical integers ("1".."100000", what the server sends) are hashed
// as integers; Qt's hash of short strings is slow, and a refresh looks up every queue and order.

#include "models/Patient.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Which keys a queue or order entry's patient object carried (present and not null), so the
// overlay merge changes only those fields of the held patient.
namespace PatientKeys {
enum : quint16 {
    Uhid = 1 << 0,
    Name = 1 << 1,
    Age = 1 << 2,
    Gender = 1 << 3,
    Mobile = 1 << 4,
    Address = 1 << 5,
    RegisteredOn = 1 << 6,
    TotalVisits = 1 << 7,
    Dues = 1 << 8, // any of the four dues keys
    All = 0x1ff,
};
}

class PatientIndex
{
public:
    // The id as an integer key: only canonical decimal texts ("0", "12", "-3"), so "007" and
    // "7" stay two ids.
    static std::optional<qint64> numericKey(const QString &id);

    // Indexes `list` from scratch: the first patient of each id wins.
    void rebuild(const QList<PatientPtr> &list);
    // Takes an index built elsewhere (on a worker, for a list in the same order).
    void assign(PatientIndex &&other, const QList<PatientPtr> &list);

    // The position of the first patient with `id` in `list`, or -1. An index that was built
    // for another state of the list (another buffer or size) is rebuilt first.
    qsizetype find(const QList<PatientPtr> &list, const QString &id);

    // Lays the entry's copy over the held patient of its id (only the carried fields; an order's
    // copy never carries visits or dues), or appends the copy. Answers the patient the entry is
    // to point at. A held record that anyone else may see is replaced by a new one; with
    // `unseenInPlace`, one that only this very list holds (and no copy of the list) is
    // changed in place instead, which nobody can tell apart.
    PatientPtr merge(QList<PatientPtr> &list, const PatientPtr &copy, quint16 carried, bool fromOrder,
                     bool unseenInPlace = false);
    // Appends `record`, known to have `id` (it is not read through), as a patient of its own.
    void appendAs(QList<PatientPtr> &list, const QString &id, const PatientPtr &record);
    // merge() for every entry of a queue or orders read (`entries`: appointments or
    // prescriptions, each with the patient it carried, and `carried`, their keys): each entry
    // then points at the patient `list` holds. The entries' own copies go to `replaced`, for
    // the caller to free where it likes. Touches only what it is given.
    template <class EntryPtr>
    void mergeEntries(QList<PatientPtr> &list, QList<EntryPtr> &entries, const QList<quint16> &carried,
                      bool fromOrder, bool unseenInPlace, QList<PatientPtr> &replaced);

    // In list order, the positions of the patients whose (non-numeric) id begins with `prefix`;
    // the local patients ("p_") without a walk over the whole list.
    QList<qsizetype> textIdPositions(const QList<PatientPtr> &list, QLatin1StringView prefix);

    qsizetype size() const { return numeric.size() + other.size(); }

private:
    void insertIfAbsent(const QString &id, qsizetype position);
    void remember(const QList<PatientPtr> &list);

    // id -> position + 1 (0: a slot just made)
    QHash<qint64, qsizetype> numeric;
    QHash<QString, qsizetype> other;
    const PatientPtr *indexedData = nullptr;
    qsizetype indexedSize = -1;
};

template <class EntryPtr>
void PatientIndex::mergeEntries(QList<PatientPtr> &list, QList<EntryPtr> &entries, const QList<quint16> &carried,
                                bool fromOrder, bool unseenInPlace, QList<PatientPtr> &replaced)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto &entry = *entries[i];
        PatientPtr merged = merge(list, entry.patient, carried.value(i), fromOrder, unseenInPlace);
        replaced.append(std::exchange(entry.patient, std::move(merged)));
    }
}

// The patient a queue or order entry carries, laid over the patient held with its id.
Patient overlayPatient(const Patient &held, const Patient &copy, quint16 carried, bool fromOrder);
void overlayInto(Patient &held, const Patient &copy, quint16 carried, bool fromOrder);
// The same, exchanging the fields with the copy instead of copying them.
void swapInto(Patient &held, Patient &copy, quint16 carried, bool fromOrder);

// A set of record ids, hashed as integers where they are canonical integers.
class IdSet
{
public:
    void reserve(qsizetype n) { numeric.reserve(n); }
    void insert(const QString &id)
    {
        if (const auto key = PatientIndex::numericKey(id))
            numeric.insert(*key);
        else
            other.insert(id);
    }
    bool contains(const QString &id) const
    {
        if (const auto key = PatientIndex::numericKey(id))
            return numeric.contains(*key);
        return other.contains(id);
    }

private:
    QSet<qint64> numeric;
    QSet<QString> other;
};
