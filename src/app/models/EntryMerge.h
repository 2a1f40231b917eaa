#pragma once
// The refresh's merge of the queue's and the orders' entries into the patient list when the
// three lists were read with their entries marked (ReplyReaders::ReadMemo): a patient whose list
// entry and whose entries all came with the bytes of last time, in the same number and order,
// keeps last time's records, the patient and every entry naming it; for any other, what was
// taken from the memo is read afresh from its bytes and merged as PatientIndex::mergeEntries
// does. No record taken from the memo is read through or changed (the UI thread holds them),
// only compared by address. Pure: the caller's lists only.

#include "models/Appointment.h"
#include "models/PatientIndex.h"
#include "models/Prescription.h"
#include "models/ReplyReaders.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace EntryMerge {

template <class T>
using Memo = std::shared_ptr<const ReplyReaders::ListMemo<T>>;

struct Memos {
    Memo<PatientPtr> patients;
    Memo<AppointmentPtr> queue;
    Memo<PrescriptionPtr> orders;
};

struct Lists {
    QList<PatientPtr> &patients; // `locals` local patients first, then the reply's in its order
    qsizetype locals = 0;
    PatientIndex &index;         // of `patients`
    const ReplyReaders::Entries<PatientPtr> &read; // the reply's patients: their marks and bytes
    ReplyReaders::Entries<AppointmentPtr> *queue;  // null: not read
    ReplyReaders::Entries<PrescriptionPtr> *orders;
    QList<PatientPtr> &replaced; // the entries' own patient copies, for the caller to free
};

struct Outcome {
    Memos memos;                      // of what came of it, for the next refresh
    std::vector<QString> replyMobiles; // the reply's patients' mobile numbers, as read
    std::vector<QString> queueMobiles; // each queue entry's patient's mobile number, after
    std::vector<bool> queueTaken;      // each queue entry: taken from the memo (a held record)
};

// The reply's patients' mobile numbers as read: a taken record's from the memo.
std::vector<QString> replyMobiles(const ReplyReaders::Entries<PatientPtr> &read, const QList<PatientPtr> &patients,
                                  qsizetype locals, const Memos &last);

// Merges the entries into the list as described above. Throws JsonRead::Error when an entry
// taken from the memo does not read again (its bytes read before: not to be expected).
Outcome merge(Lists &lists, const Memos &last);

} // namespace EntryMerge
