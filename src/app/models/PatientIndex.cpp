/*
 * Maps patient ids to their first position in a shared list, with canonical integer ids in an
 * integer hash and every other id in a text hash. Each stored value is position + 1, so a freshly
 * made slot reads 0. The index remembers the list's buffer pointer and size, and find, appendAs
 * and textIdPositions rebuild it whenever the list they receive differs from that. merge and
 * appendAs update the index and then record the list's new state. The overlay helpers lay only the
 * carried fields of an entry's copy over the held patient, either by copying or by swapping them.
 */
#include "models/PatientIndex.h"

#include <algorithm>
#include <limits>

std::optional<qint64> PatientIndex::numericKey(const QString &id)
{
    const qsizetype n = id.size();
    // Texts longer than 19 characters are never numeric keys and stay in the text hash.
    if (n == 0 || n > 19)
        return std::nullopt;
    const QChar *c = id.constData();
    qsizetype i = 0;
    const bool negative = c[0] == u'-';
    if (negative && n == 1)
        return std::nullopt;
    if (negative)
        ++i;
    // No leading zeros ("0" itself is fine; "-0" is not canonical).
    if (c[i] == u'0' && (n - i > 1 || negative))
        return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t d = c[i].unicode();
        if (d < u'0' || d > u'9')
            return std::nullopt;
        // 19 digits can overflow; such ids keep their text key.
        if (value > (std::numeric_limits<qint64>::max() - (d - u'0')) / 10)
            return std::nullopt;
        value = value * 10 + (d - u'0');
    }
    return negative ? -value : value;
}

void PatientIndex::insertIfAbsent(const QString &id, qsizetype position)
{
    // One look-up: a new slot holds 0, and a held one its position and 1.
    if (const auto key = numericKey(id)) {
        // operator[] creates a zero slot when the key is absent, so a single look-up both finds
        // and inserts; an existing slot is kept, which makes the first position win.
        qsizetype &slot = numeric[*key];
        if (slot == 0)
            slot = position + 1;
    } else {
        qsizetype &slot = other[id];
        if (slot == 0)
            slot = position + 1;
    }
}

void PatientIndex::remember(const QList<PatientPtr> &list)
{
    // Only the buffer pointer and size are compared later; a list changed in place without
    // resizing goes unnoticed until find checks the record at the slot.
    indexedData = list.constData();
    indexedSize = list.size();
}

QList<qsizetype> PatientIndex::textIdPositions(const QList<PatientPtr> &list, QLatin1StringView prefix)
{
    if (list.constData() != indexedData || list.size() != indexedSize)
        rebuild(list);
    QList<qsizetype> positions;
    // Only the text hash is walked; numeric ids never match a prefix here.
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        if (it.key().startsWith(prefix))
            positions.append(*it - 1);
    // Hash order is arbitrary, so the positions are sorted to give list order.
    std::sort(positions.begin(), positions.end());
    return positions;
}

void PatientIndex::rebuild(const QList<PatientPtr> &list)
{
    numeric.clear();
    other.clear();
    numeric.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        if (const PatientPtr &p = list[i])
            insertIfAbsent(p->id, i);
    remember(list);
}

void PatientIndex::assign(PatientIndex &&from, const QList<PatientPtr> &list)
{
    // The taken index is not checked against the list; remember marks it current, so the next find
    // uses it without a rebuild.
    numeric = std::move(from.numeric);
    other = std::move(from.other);
    remember(list);
}

qsizetype PatientIndex::find(const QList<PatientPtr> &list, const QString &id)
{
    if (list.constData() != indexedData || list.size() != indexedSize)
        rebuild(list);
    qsizetype position = -1;
    if (const auto key = numericKey(id)) {
        const auto it = numeric.constFind(*key);
        if (it != numeric.cend())
            position = *it - 1;
    } else {
        const auto it = other.constFind(id);
        if (it != other.cend())
            position = *it - 1;
    }
    // A list changed in place behind the index's back is caught here.
    if (position >= 0 && (!list[position] || list[position]->id != id)) {
        rebuild(list);
        return find(list, id);
    }
    return position;
}

PatientPtr PatientIndex::merge(QList<PatientPtr> &list, const PatientPtr &copy, quint16 carried, bool fromOrder,
                               bool unseenInPlace)
{
    // A null copy is returned as it is, and neither the list nor the index changes.
    if (!copy)
        return copy;
    const qsizetype position = find(list, copy->id);
    // In place only when no other QList shares the buffer, the list is the held record's only
    // owner, and the caller's pointer is the copy's only owner.
    if (position >= 0 && unseenInPlace && list.isDetached() && list[position].use_count() == 1
        && copy.use_count() == 1) {
        // The copy is dropped after this: it takes the held record's old texts with it, so
        // they are freed wherever the copy is.
        swapInto(*list[position], *copy, carried, fromOrder);
        return list[position];
    }
    if (position >= 0) {
        // Other holders of the old record keep seeing its old values; the list slot gets a new
        // record.
        PatientPtr merged = std::make_shared<Patient>(overlayPatient(*list[position], *copy, carried, fromOrder));
        list[position] = merged;
        remember(list); // a detaching write moves the buffer
        return merged;
    }
    // The slot is recorded at list.size() before the append, so it equals the new element's
    // position.
    insertIfAbsent(copy->id, list.size());
    list.append(copy);
    remember(list);
    return copy;
}

void PatientIndex::appendAs(QList<PatientPtr> &list, const QString &id, const PatientPtr &record)
{
    // A stale index is rebuilt first, so the new slot is added to an index that matches the list.
    if (list.constData() != indexedData || list.size() != indexedSize)
        rebuild(list);
    // If the id is already indexed, the earlier position stays, and find keeps answering the first
    // patient with that id.
    insertIfAbsent(id, list.size());
    list.append(record);
    remember(list);
}

Patient overlayPatient(const Patient &held, const Patient &copy, quint16 carried, bool fromOrder)
{
    Patient out = held;
    overlayInto(out, copy, carried, fromOrder);
    return out;
}

namespace {

// Lays the fields `carried` of `copy` over `out`, each through `take(out's field, copy's field)`.
template <class Copy, class Take>
void layOver(Patient &out, Copy &copy, quint16 carried, bool fromOrder, Take take)
{
    using namespace PatientKeys;
    // The id is always taken, whatever `carried` says; in merge both ids are equal anyway, because
    // the record was found by it.
    take(out.id, copy.id);
    if (carried & Uhid)
        take(out.uhid, copy.uhid);
    if (carried & Name)
        take(out.name, copy.name);
    if (carried & Age)
        take(out.age, copy.age);
    if (carried & Gender)
        take(out.gender, copy.gender);
    if (carried & Mobile)
        take(out.mobile, copy.mobile);
    if (carried & Address)
        take(out.address, copy.address);
    if (carried & RegisteredOn)
        take(out.registeredOn, copy.registeredOn);
    // An order's copy never changes visits or dues: carried = Name | Dues (0x102) with fromOrder
    // changes only the name and the id.
    if (!fromOrder) {
        if (carried & TotalVisits)
            take(out.totalVisits, copy.totalVisits);
        if (carried & Dues)
            take(out.duesAmount, copy.duesAmount);
    }
}

} // namespace

void swapInto(Patient &out, Patient &copy, quint16 carried, bool fromOrder)
{
    layOver(out, copy, carried, fromOrder, [](auto &held, auto &given) {
        using std::swap;
        // After the swap the copy holds the held record's old values for each carried field, and
        // those values are freed with it.
        swap(held, given);
    });
}

void overlayInto(Patient &out, const Patient &copy, quint16 carried, bool fromOrder)
{
    // Copies each carried field, leaving the copy unchanged.
    layOver(out, copy, carried, fromOrder, [](auto &held, const auto &given) { held = given; });
}
