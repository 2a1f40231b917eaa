/*
 * Merges the patients named by a reply's queue and order entries into its patient list, reusing
 * last time's results where the records read from the memo still line up. merge first checks that
 * each list holds one mark per record; without marks it merges queue then orders plainly.
 * Otherwise EntryMergeRun makes one EntryRef per queue entry, then per order entry, links the
 * entries naming the same patient into groups in that order, and handles each group once. A group
 * either takes its remembered merged patient and mobiles, or rereads whatever was taken from the
 * memo and merges afresh. outcome then builds the memos for the next reply, plus the queue's
 * mobiles and taken flags.
 */
#include "models/EntryMerge.h"

#include "models/JsonRead.h"

#include <QHash>

#include <utility>

namespace EntryMerge {

namespace {

using ReplyReaders::EntryMark;

// What the merge reads of a queue's or an orders' memo entry.
struct EntryRecall {
    // These point into last's memo entries and are valid only while last lives.
    const QString *patientId = nullptr;
    const QString *mobile = nullptr;
    const PatientPtr *merged = nullptr;
    qsizetype group = 0;
    qsizetype rank = 0;
    bool overlaid = false;
};

template <class T>
EntryRecall recallOf(const ReplyReaders::ListMemo<T> &memo, qint32 at)
{
    // at must index memo.entries; callers reach here only for marks whose memo is at least 0 and
    // whose memo exists.
    const auto &e = memo.entries[size_t(at)];
    return EntryRecall{&e.patientId, &e.mobile, &e.merged, e.group, e.rank, e.overlaid};
}

// One entry of the queue or the orders, in the order they are merged.
struct EntryRef {
    // True for an orders entry, false for a queue entry; i is its index in that list.
    bool order = false;
    qsizetype i = 0;
    QString id;         // of the patient it names
    qsizetype pos = -1; // that patient's place in the list before the merge; -1: not there
    qsizetype next = -1; // the next entry naming the same patient
    // Place among the entries naming the same patient, 0 for the first; group is how many entries
    // name that patient.
    qsizetype rank = 0;
    qsizetype group = 0;
    PatientPtr merged;  // what it points at after the merge
    QString mobile;     // of that patient
    bool taken = false; // its records are last time's
};

class EntryMergeRun
{
public:
    EntryMergeRun(Lists &lists, const Memos &last) : in(lists), last(last) {}

    Outcome run()
    {
        // As read, before any entry is laid over them.
        mobiles = replyMobiles(in.read, in.patients, in.locals, last);
        collect();
        group();
        // Only a group's first entry has rank 0, so each group is merged once, in the order of its
        // first entry.
        for (qsizetype r = 0; r < qsizetype(refs.size()); ++r)
            if (refs[size_t(r)].rank == 0)
                mergeGroup(r);
        return outcome();
    }

private:
    const EntryMark &markOf(const EntryRef &r) const
    {
        return r.order ? in.orders->marks[size_t(r.i)] : in.queue->marks[size_t(r.i)];
    }
    EntryRecall recall(const EntryRef &r) const
    {
        const qint32 at = markOf(r).memo;
        return r.order ? recallOf(*last.orders, at) : recallOf(*last.queue, at);
    }
    template <class T>
    void collectFrom(ReplyReaders::Entries<T> *entries, const Memo<T> &memo, bool order)
    {
        if (!entries)
            return;
        for (qsizetype i = 0; i < entries->records.size(); ++i) {
            EntryRef r;
            r.order = order;
            r.i = i;
            // A mark's memo index of at least 0 means the record was taken from last time's memo.
            const qint32 at = entries->marks[size_t(i)].memo;
            // A taken record is a held one: its patient's id is the memo's.
            if (at >= 0 && memo)
                r.id = memo->entries[size_t(at)].patientId;
            else if (entries->records[i] && entries->records[i]->patient)
                r.id = entries->records[i]->patient->id;
            r.pos = in.index.find(in.patients, r.id);
            refs.push_back(std::move(r));
        }
    }
    void collect()
    {
        refs.reserve(size_t((in.queue ? in.queue->records.size() : 0) + (in.orders ? in.orders->records.size() : 0)));
        collectFrom(in.queue, last.queue, false);
        collectFrom(in.orders, last.orders, true);
    }

    // Links the entries naming each patient in merge order, and numbers them.
    void group()
    {
        // Example: queue A, B then order A make refs 0, 1, 2; ref 2 links from ref 0, gets rank 1
        // and head 0, so refs 0 and 2 get group 2 and ref 1 gets group 1.
        std::vector<qsizetype> tailAt(size_t(in.patients.size()), -1);
        // Patients without a place in the list are chained by id instead of by position.
        QHash<QString, qsizetype> tailOf; // patients the list does not have
        std::vector<qsizetype> head(refs.size(), -1);
        for (qsizetype r = 0; r < qsizetype(refs.size()); ++r) {
            EntryRef &ref = refs[size_t(r)];
            qsizetype *tail = nullptr;
            if (ref.pos >= 0) {
                tail = &tailAt[size_t(ref.pos)];
            } else {
                auto it = tailOf.find(ref.id);
                if (it == tailOf.end())
                    it = tailOf.insert(ref.id, -1);
                tail = &it.value();
            }
            if (*tail >= 0) {
                refs[size_t(*tail)].next = r;
                ref.rank = refs[size_t(*tail)].rank + 1;
                head[size_t(r)] = head[size_t(*tail)];
            } else {
                head[size_t(r)] = r;
            }
            *tail = r;
            ++refs[size_t(head[size_t(r)])].group;
        }
        // Counts were gathered on the heads only; this copies each head's count to every member.
        for (qsizetype r = 0; r < qsizetype(refs.size()); ++r)
            refs[size_t(r)].group = refs[size_t(head[size_t(r)])].group;
    }

    std::vector<qsizetype> members(qsizetype head) const
    {
        std::vector<qsizetype> out;
        // Follows next from the head, so members come in merge order.
        for (qsizetype r = head; r >= 0; r = refs[size_t(r)].next)
            out.push_back(r);
        return out;
    }

    // Whether every record of the patient and its entries may be last time's.
    bool reusable(const std::vector<qsizetype> &group, qsizetype pos, PatientPtr &final) const
    {
        for (const qsizetype r : group) {
            const EntryRef &ref = refs[size_t(r)];
            // Every member must have been taken from a memo that still exists, else nothing can be
            // reused.
            if (markOf(ref).memo < 0 || !(ref.order ? bool(last.orders) : bool(last.queue)))
                return false;
            const EntryRecall was = recall(ref);
            // The remembered group size, rank and whether the patient was in the list must all be
            // as now, or last time's merge was of a different shape.
            if (was.group != ref.group || was.rank != ref.rank || was.overlaid != (pos >= 0))
                return false;
        }
        // The last member was merged last, so its remembered result is what the patient ended as.
        final = *recall(refs[size_t(group.back())]).merged;
        if (pos < 0)
            return true;
        // Patients before locals have no mark of their own in read, so they cannot be checked and
        // are merged afresh.
        if (pos < in.locals)
            return false;
        const EntryMark &own = in.read.marks[size_t(pos - in.locals)];
        // The patient's own reply record must also be from the memo, and the list must hold the
        // very object the last merge ended with.
        return own.memo >= 0 && in.patients[pos] == final;
    }

    template <class T>
    void readAgain(ReplyReaders::Entries<T> &entries, qsizetype i)
    {
        QString error;
        auto fresh = ReplyReaders::reread(entries, i, &error);
        // A record that can no longer be read fails the whole merge, its reason as the error.
        if (!fresh)
            throw JsonRead::Error(error);
        entries.records[i] = std::move(fresh->first);
        entries.carried[i] = fresh->second;
    }

    template <class T>
    void mergeOne(ReplyReaders::Entries<T> &entries, EntryRef &ref)
    {
        auto &entry = *entries.records[ref.i];
        // The old patient pointer goes to replaced and the entry now points at the merged one.
        ref.merged = in.index.merge(in.patients, entry.patient, entries.carried.value(ref.i), ref.order, true);
        in.replaced.append(std::exchange(entry.patient, ref.merged));
        // Made here: nobody else holds it yet.
        ref.mobile = ref.merged ? ref.merged->mobile : QString();
    }

    void mergeGroup(qsizetype head)
    {
        const std::vector<qsizetype> group = members(head);
        const qsizetype pos = refs[size_t(head)].pos;
        PatientPtr final;
        if (reusable(group, pos, final)) {
            // A patient absent from the list is appended under its id with the remembered result,
            // as the merge would have done.
            if (pos < 0)
                in.index.appendAs(in.patients, refs[size_t(head)].id, final);
            for (const qsizetype r : group) {
                EntryRef &ref = refs[size_t(r)];
                const EntryRecall was = recall(ref);
                ref.merged = *was.merged;
                ref.mobile = *was.mobile;
                ref.taken = true;
            }
            return;
        }
        // Afresh: what was taken from the memo is read again from its bytes first.
        if (pos >= in.locals && in.read.marks[size_t(pos - in.locals)].memo >= 0) {
            QString error;
            auto fresh = ReplyReaders::reread(in.read, pos - in.locals, &error);
            if (!fresh)
                throw JsonRead::Error(error);
            in.patients[pos] = std::move(fresh->first);
        }
        // Every memo record of the group is reread before any of them is merged.
        for (const qsizetype r : group) {
            EntryRef &ref = refs[size_t(r)];
            if (markOf(ref).memo >= 0) {
                if (ref.order)
                    readAgain(*in.orders, ref.i);
                else
                    readAgain(*in.queue, ref.i);
            }
        }
        for (const qsizetype r : group) {
            EntryRef &ref = refs[size_t(r)];
            if (ref.order)
                mergeOne(*in.orders, ref);
            else
                mergeOne(*in.queue, ref);
        }
    }

    // firstRef is where this list's refs begin: 0 for the queue, the queue's size for the orders,
    // matching the order of collect.
    template <class T>
    Memo<T> entryMemo(const ReplyReaders::Entries<T> *entries, qsizetype firstRef)
    {
        if (!entries)
            return nullptr;
        auto memo = std::make_shared<ReplyReaders::ListMemo<T>>();
        memo->entries.resize(size_t(entries->records.size()));
        for (qsizetype i = 0; i < entries->records.size(); ++i) {
            const EntryRef &ref = refs[size_t(firstRef + i)];
            auto &e = memo->entries[size_t(i)];
            e.hash = entries->marks[size_t(i)].hash;
            e.record = entries->records[i];
            e.mobile = ref.mobile;
            e.patientId = ref.id;
            e.merged = ref.merged;
            e.group = ref.group;
            e.rank = ref.rank;
            e.overlaid = ref.pos >= 0;
            // hits counts the entries taken from last time's memo.
            memo->hits += entries->marks[size_t(i)].memo >= 0;
        }
        return memo;
    }

    Outcome outcome()
    {
        Outcome out;
        // Marks each list position that some entry names; it becomes the patient memo's overlaid
        // flag.
        std::vector<bool> named(size_t(in.patients.size()), false);
        for (const EntryRef &ref : refs)
            if (ref.pos >= 0)
                named[size_t(ref.pos)] = true;
        auto patients = std::make_shared<ReplyReaders::ListMemo<PatientPtr>>();
        // The patient memo covers only the reply's own patients, those from locals on.
        const qsizetype count = qsizetype(in.read.marks.size());
        patients->entries.resize(size_t(count));
        for (qsizetype r = 0; r < count; ++r) {
            auto &e = patients->entries[size_t(r)];
            e.hash = in.read.marks[size_t(r)].hash;
            e.record = in.patients[in.locals + r];
            e.mobile = mobiles[size_t(r)];
            e.overlaid = named[size_t(in.locals + r)];
            patients->hits += in.read.marks[size_t(r)].memo >= 0;
        }
        out.memos.patients = std::move(patients);
        out.memos.queue = entryMemo(in.queue, 0);
        out.memos.orders = entryMemo(in.orders, in.queue ? in.queue->records.size() : 0);
        if (in.queue) {
            out.queueMobiles.reserve(size_t(in.queue->records.size()));
            for (qsizetype i = 0; i < in.queue->records.size(); ++i) {
                // The queue's refs come first, so refs 0 to queue size minus 1 are its entries in
                // order.
                out.queueMobiles.push_back(refs[size_t(i)].mobile);
                out.queueTaken.push_back(refs[size_t(i)].taken);
            }
        }
        return out;
    }

    Lists &in;
    const Memos &last;
    std::vector<EntryRef> refs;
    std::vector<QString> mobiles;
};

template <class T>
bool allMarked(const ReplyReaders::Entries<T> *entries)
{
    // A missing list counts as marked.
    return !entries || entries->marks.size() == size_t(entries->records.size());
}

} // namespace

std::vector<QString> replyMobiles(const ReplyReaders::Entries<PatientPtr> &read, const QList<PatientPtr> &patients,
                                  qsizetype locals, const Memos &last)
{
    // One mobile per reply patient: the memo's when that record was taken from an existing memo,
    // else the record's own, empty for a null record.
    std::vector<QString> out(read.marks.size());
    for (size_t r = 0; r < read.marks.size(); ++r) {
        const qint32 at = read.marks[r].memo;
        if (at >= 0 && last.patients)
            out[r] = last.patients->entries[size_t(at)].mobile;
        else if (const PatientPtr &p = patients[locals + qsizetype(r)])
            out[r] = p->mobile;
    }
    return out;
}

Outcome merge(Lists &lists, const Memos &last)
{
    // Marks must cover every reply patient and every queue and order record, or the memo indexes
    // cannot be trusted to line up.
    const bool marked = lists.read.marks.size() == size_t(lists.patients.size() - lists.locals)
                        && allMarked(lists.queue) && allMarked(lists.orders);
    if (!marked) {
        // Read without marks, so nothing was taken from a memo: every record is new here.
        Outcome out;
        // Queue mobiles are read after the merge, from the patients the entries now point at, and
        // none counts as taken; orders yield no mobiles.
        if (lists.queue) {
            lists.index.mergeEntries(lists.patients, lists.queue->records, lists.queue->carried, false, true,
                                     lists.replaced);
            for (const AppointmentPtr &a : std::as_const(lists.queue->records)) {
                out.queueMobiles.push_back(a && a->patient ? a->patient->mobile : QString());
                out.queueTaken.push_back(false);
            }
        }
        if (lists.orders)
            lists.index.mergeEntries(lists.patients, lists.orders->records, lists.orders->carried, true, true,
                                     lists.replaced);
        return out;
    }
    EntryMergeRun run(lists, last);
    return run.run();
}

} // namespace EntryMerge
