// The optimistic front-desk writes: the state changes first, the request follows, and a
// write the server did not accept is undone and raises no success notification.

#include "ClinicProvider.h"
#include "ClinicProviderPrivate.h"
#include "providers/WriteCheck.h"

#include "models/ClinicDefaults.h"
#include "models/ConsultationSave.h"
#include "models/Format.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <initializer_list>
#include <cmath>

using namespace ClinicDetail;

namespace {

// Queue and order statuses this file sets and compares with what the server reads back; `pending`
// and `approved` come from the shared helpers.
const QString consulted = QStringLiteral("consulted");
const QString dispensed = QStringLiteral("dispensed");

// Notification titles; the one used depends on whether the visit is an emergency and whether the
// reply reports a WhatsApp message as sent.
const QString titleUrgentWalkIn = QStringLiteral("🚨 URGENT: Emergency Patient");
const QString titleEmergencyToken = QStringLiteral("🚨 Emergency Token Generated");
const QString titleBooked = QStringLiteral("✅ Appointment Booked");
const QString titleCabin = QStringLiteral("🚨 Cabin Alert Dispatched");
const QString titlePrescription = QStringLiteral("💊 New Prescription Alert");
const QString titleDispensedWhatsApp = QStringLiteral("📦 Dispensed & WhatsApp Sent");
const QString titleDispensed = QStringLiteral("📦 Order Dispensed");
const QString titleDuesWhatsApp = QStringLiteral("💳 Dues Receipt & WhatsApp Sent");
const QString titleDues = QStringLiteral("💵 Dues Collected");

// Gives the literal words "true" and "false" for the log lines in bookAppointment.
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// Collects the ids of the patients held now; null pointers are skipped. The set is taken before a
// write so the check that follows it can tell a new record from one already known.
QSet<QString> idsOf(const QList<PatientPtr> &list)
{
    QSet<QString> ids;
    for (const PatientPtr &p : list)
        if (p)
            ids.insert(p->id);
    return ids;
}

// Same as the patient overload, for queue entries; bookAppointment passes it to
// WriteCheck::newBooking.
QSet<QString> idsOf(const QList<AppointmentPtr> &list)
{
    QSet<QString> ids;
    for (const AppointmentPtr &a : list)
        if (a)
            ids.insert(a->id);
    return ids;
}

// Ignores surrounding spaces and letter case, so "  Ravi " and "RAVI" count as the same name.
bool sameName(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// The patient a registration made, among those the server lists with its mobile: the one
// with this name, the newest first (a family shares a number; a name may repeat in it).
PatientPtr newestNamed(const QList<PatientPtr> &found, const QString &name, const QString &mobile,
                       const QSet<QString> &skip = {})
{
    // Starts null. Stays null when no listed patient has both this mobile and this name, or when
    // every match is in `skip`.
    PatientPtr best;
    for (const PatientPtr &p : found) {
        // All three must hold: the same mobile, the same name under sameName, and an id outside
        // `skip`. Null entries are passed over.
        if (!p || p->mobile != mobile || !sameName(p->name, name) || skip.contains(p->id))
            continue;
        // A later match replaces the best so far only when both registration times are valid and
        // the later one is newer. Matches at 10:00 and then 10:05 give the 10:05 one. When either
        // time is invalid, the match seen first in the list is kept.
        if (!best || (p->registeredOn.isValid() && best->registeredOn.isValid() && p->registeredOn > best->registeredOn))
            best = p;
    }
    return best;
}

// The first of `keys` that holds a text or a number, trimmed; empty when none does.
QString replyText(const QJsonObject &o, std::initializer_list<QString> keys)
{
    // Keys are tried in the order given, and the first one with usable text wins.
    for (const QString &key : keys) {
        const QJsonValue v = o.value(key);
        // Strings are trimmed, and numbers become text through JsonRead::textForm. Booleans,
        // objects, arrays and nulls give empty text, so the next key is tried.
        const QString text = v.isString() ? v.toString().trimmed() : v.isDouble() ? JsonRead::textForm(v) : QString();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// The token the server gave a booking, as its reply names it; empty when it names none (the
// entry then shows no token until the queue is read again).
QString bookedToken(const QJsonObject &reply)
{
    // The top-level "token_number" comes first.
    const QString token = replyText(reply, {QStringLiteral("token_number")});
    if (!token.isEmpty())
        return token;
    // Then the nested "appointment" object is searched, first under "tokenNumber" and then under
    // "token_number". When there is no such object, toObject() gives an empty one, so the result
    // is empty.
    return replyText(reply.value(QStringLiteral("appointment")).toObject(), {QStringLiteral("tokenNumber"), QStringLiteral("token_number")});
}

// The number the server gave a saved prescription, as its reply names it; empty when it
// names none.
QString servedPrescriptionNumber(const QJsonObject &reply)
{
    // Both spellings are tried at the top level, and then three keys inside a nested
    // "prescription" object.
    const QString number = replyText(reply, {QStringLiteral("prescription_number"), QStringLiteral("prescriptionNumber")});
    if (!number.isEmpty())
        return number;
    return replyText(reply.value(QStringLiteral("prescription")).toObject(),
                     {QStringLiteral("prescription_number"), QStringLiteral("prescriptionNumber"), QStringLiteral("number")});
}

// " (Token #107)" after a name, or nothing while the token is not known.
QString tokenInBrackets(const QString &token, const QString &word)
{
    // With the word "Token " and the token "107" this gives " (Token 107)". With an empty word it
    // gives " (107)". The token passes through DisplayText::isolated so it stays apart from the
    // text around it.
    return token.isEmpty() ? QString() : QStringLiteral(" (") + word + DisplayText::isolated(token) + QLatin1Char(')');
}

// Amounts within 0.005 are equal, so 149.999 matches 150 but 149.99 does not. This absorbs
// rounding in amounts the server sends back.
bool sameMoney(double a, double b) { return std::abs(a - b) < 0.005; }

// What a visit or an order read back shows when the consultation or the dispense was saved.
bool visitConsulted(const Appointment &a) { return a.status == consulted; }
// Called to the cabin, or seen since.
bool visitCalled(const Appointment &a) { return a.status == approved || a.status == consulted || a.status == QLatin1String("completed"); }
// Any status that isPending() does not report counts as dispensed.
bool orderDispensed(const Prescription &rx) { return !rx.isPending(); }

} // namespace

// The optimistic add is taken back only while statsEpoch still equals the value taken by
// counterMark(). Otherwise the counter is left as it now stands.
void ClinicProvider::undoCount(int *field, int delta, CounterMark mark)
{
    if (statsEpoch == mark.stats)
        *field -= delta;
}

// The same rule as undoCount, for money totals such as the cash and online collections.
void ClinicProvider::undoAmount(double *field, double delta, CounterMark mark)
{
    if (statsEpoch == mark.stats)
        *field -= delta;
}

// The waiting count is handled with more care than other counters. If the queue was read again
// after the mark, the count is recomputed from the held entries. If only the stats are unchanged,
// the delta is subtracted. Otherwise the count is left alone.
void ClinicProvider::undoWaiting(int delta, CounterMark mark)
{
    if (queueEpoch != mark.queue)
        s.waitingInQueue = pendingCount(); // the server's queue set it last
    else if (statsEpoch == mark.stats)
        s.waitingInQueue -= delta;
}

// The walk-in and its queue entry are shown at once. The server's registration is then confirmed,
// and on failure both are removed and the counters are undone.
QCoro::Task<WriteResult> ClinicProvider::registerPatientAndAppointment(QString name, QString mobile, int age,
                                                                       QString gender, QString address,
                                                                       bool isEmergency)
{
    // Each co_await can outlive the provider. After every await, a null `self` ends the task
    // before any member is touched.
    QPointer<ClinicProvider> self(this);
    // One millisecond stamp serves both local ids, so "p_" and "app_" carry the same number.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QDateTime time = QDateTime::currentDateTime();

    auto patient = std::make_shared<Patient>();
    patient->id = localId("p_", now);
    // The local UHID is "TARQ-", the last two digits of the year, "-05-", and then the number of
    // held patients plus 101. The count is taken before the prepend, so with 3 patients held the
    // last part is 104.
    patient->uhid = QStringLiteral("TARQ-") + QString::number(QDate::currentDate().year()).mid(2) + QStringLiteral("-05-")
                    + QString::number(s.patients.size() + 101);
    patient->name = name;
    patient->age = age;
    patient->gender = gender;
    patient->mobile = mobile;
    // An empty address is replaced by the default city address both here and in what is sent, so
    // the shown record and the request agree.
    patient->address = address.isEmpty() ? ClinicDefaults::cityAddress() : address;
    patient->registeredOn = time;
    patient->totalVisits = 1;
    patient->duesAmount = 0;

    auto entry = std::make_shared<Appointment>();
    entry->id = localId("app_", now);
    // No token until the server gives one: a number made up here may be another patient's.
    entry->patient = patient;
    entry->appointmentTime = time;
    entry->status = pending;
    entry->isEmergency = isEmergency;
    entry->doctorName = ClinicDefaults::doctorName();

    // The mark is taken before the increments. Undoing later then compares against the state just
    // before this optimistic add.
    const CounterMark mark = counterMark();
    s.patients.prepend(patient);
    s.totalPatients += 1;
    s.appointments.prepend(entry);
    s.todaysVisits += 1;
    s.waitingInQueue += 1;
    notify();

    const QString branchId = s.activeBranch->id;
    const QString sentAddress = patient->address;
    // The ids are taken after the local patient is prepended. The check looks only for a patient
    // whose id is not in this set.
    const QSet<QString> heldIds = idsOf(s.patients);
    auto replyTask = ApiService::registerPatient(name, mobile, age, gender, sentAddress, isEmergency, branchId);
    WriteResult answered = co_await std::move(replyTask);
    // An accepted reply that says neither "status":"success" nor "success":true becomes a failure
    // here, with the refused text when it has no message.
    WriteResult result = frontDeskOutcome(std::move(answered));
    if (!self)
        co_return result;
    PatientPtr registered;
    // The check searches the server for a newly listed patient with this name and mobile. The
    // values are captured by copy because the lambda may run after this frame's locals are gone.
    auto confirming = WriteCheck::confirmedBy(this, std::move(result), [=, this] { return registeredPatient(name, mobile, heldIds); },
                                              &registered);
    result = co_await std::move(confirming);
    if (!self)
        co_return result;
    if (result.accepted) {
        // The token is taken from the reply only. The entry has none until the server names one.
        entry->tokenNumber = bookedToken(result.reply);
        const QString message = DisplayText::isolated(name) + tokenInBrackets(entry->tokenNumber, QStringLiteral("Token "))
                                + QStringLiteral(" booked appointment.");
        if (isEmergency)
            addNotification(QStringLiteral("emergency"), titleUrgentWalkIn, message);
        else
            addNotification(QStringLiteral("approval"), newPatientBookedTitle(), message);
    } else {
        // Removal is by pointer, so only this call's own patient and entry go. Each counter passes
        // through the mark-guarded undo.
        log(QStringLiteral("ClinicProvider.registerPatientAndAppointment: Registration failed; walk-in removed."));
        s.patients.removeOne(patient);
        s.appointments.removeOne(entry);
        undoCount(&s.totalPatients, 1, mark);
        undoCount(&s.todaysVisits, 1, mark);
        undoWaiting(1, mark);
        notify();
    }
    // The data is refreshed after success and after failure alike.
    auto refresh = refreshActiveData();
    co_await std::move(refresh);
    co_return result;
}

// Unlike the walk-in path, nothing is shown early. The patient enters the local list only after
// the server has a record to point to.
QCoro::Task<ClinicProvider::Registration> ClinicProvider::registerPatientOnly(QString name, QString mobile, int age, QString gender,
                                                            QString address, std::optional<QString> uhid)
{
    QPointer<ClinicProvider> self(this);
    // The default address is chosen here because this path never builds a local patient that could
    // carry it.
    const QString sentAddress = address.isEmpty() ? ClinicDefaults::cityAddress() : address;
    const QString branchId = s.activeBranch->id;
    const QSet<QString> heldIds = idsOf(s.patients);
    auto replyTask = ApiService::registerPatient(name, mobile, age, gender, sentAddress, false, branchId, uhid, true);
    WriteResult answered = co_await std::move(replyTask);
    // The patient starts empty. It is filled by the confirming check, the reply, or a search.
    Registration out{frontDeskOutcome(std::move(answered)), {}};
    if (!self)
        co_return out;
    auto confirming = WriteCheck::confirmedBy(this, std::move(out.write), [=, this] { return registeredPatient(name, mobile, heldIds); },
                                              &out.patient);
    out.write = co_await std::move(confirming);
    if (!self)
        co_return out;
    // A failed registration changes nothing locally.
    if (!out.write.accepted)
        co_return out;

    // The reply's own patient is the one registered; else the newest with this mobile and name
    // (a family shares a number, so the first with the mobile may be someone else).
    if (!out.patient) {
        // The reply's "patient" is used only when it parses, is non-null and carries a non-empty
        // id.
        if (auto own = Patient::fromJson(out.write.reply.value(QStringLiteral("patient"))); own && *own
            && !(*own)->id.isEmpty())
            out.patient = *own;
    }
    if (!out.patient) {
        // The search runs without a skip set, so newestNamed may pick any listed patient with this
        // mobile and name.
        auto foundTask = ApiService::getPatients(mobile);
        const auto found = co_await std::move(foundTask);
        if (!self)
            co_return out;
        if (found)
            out.patient = newestNamed(*found, name, mobile);
        if (!out.patient) {
            // Registered, but this desk cannot book the patient until it has read the record back.
            log(QStringLiteral("ClinicProvider.registerPatientOnly: The registered patient is not in the search result."));
            // The server holds the record, but the caller gets a failure so it does not try to
            // book a patient this desk cannot reference.
            out.write.accepted = false;
            out.write.message = QStringLiteral("The patient was registered but could not be loaded. "
                                               "Search for the mobile number to book.");
            out.write.serverMessage = out.write.message; // shown in place of the server's "registered"
            co_return out;
        }
    }
    const PatientPtr patient = out.patient;
    // The patient may already be held, for example when it was loaded during the awaits. It is
    // then neither added twice nor counted twice.
    const bool held = std::any_of(s.patients.cbegin(), s.patients.cend(),
                                  [&patient](const PatientPtr &p) { return p && p->id == patient->id; });
    if (!held) {
        s.patients.prepend(patient);
        s.totalPatients += 1;
    }
    // The screen is told in both cases, because `out.patient` may be an object it has not shown
    // yet.
    notify();
    out.patient = patient;
    co_return out;
}

// A coroutine wrapper around WriteCheck::confirmed bound to this provider; each write below passes
// its own read-back as the check.
QCoro::Task<WriteResult> ClinicProvider::confirmed(WriteResult result, WriteCheck::Check check)
{
    auto confirming = WriteCheck::confirmed(this, std::move(result), std::move(check));
    co_return co_await std::move(confirming);
}

// Gives nullopt when the search itself failed, so the outcome is unknown. Otherwise it gives a
// pointer, which is null when no new matching patient is listed.
QCoro::Task<std::optional<PatientPtr>> ClinicProvider::registeredPatient(QString name, QString mobile,
                                                                         QSet<QString> heldIds)
{
    auto task = ApiService::getPatients(mobile);
    const auto found = co_await std::move(task);
    if (!found)
        co_return std::nullopt;
    // One held before the write was there already: only a new one can be this registration's.
    co_return newestNamed(*found, name, mobile, heldIds);
}

namespace {

// The first entry of a list read back that `matches`, or null.
template <class EntryPtr, class Match>
EntryPtr firstOf(const QList<EntryPtr> &entries, Match matches)
{
    // Null entries are skipped, and the result is empty when nothing matches.
    for (const EntryPtr &entry : entries)
        if (entry && matches(*entry))
            return entry;
    return {};
}

} // namespace

// There are three outcomes. Nullopt means the list could not be read or the entry is not in it.
// Otherwise the result is whatever `saved` says of the entry as the server now shows it.
template <class T>
QCoro::Task<std::optional<bool>> ClinicProvider::entrySaved(std::function<QCoro::Task<ReadResult<ReplyReaders::Entries<T>>>()> read,
                                                            QString id, bool (*saved)(const typename T::element_type &))
{
    auto task = read();
    const auto list = co_await std::move(task);
    if (!list)
        co_return std::nullopt;
    // T is the entry's pointer type, so `saved` receives the pointed-to entry.
    if (const T entry = firstOf(list->records, [&](const auto &e) { return e.id == id; }))
        co_return saved(*entry);
    co_return std::nullopt; // not listed today: nothing to tell from
}

// With 500 owed and 200 paid, a listed due of 300 means saved, 500 means not saved, and any other
// value is unknown. Paying 700 against 500 expects 0, because the amount due is floored at zero.
QCoro::Task<std::optional<bool>> ClinicProvider::duesSaved(QString patientId, QString mobile, double before, double amount)
{
    auto task = ApiService::getPatients(mobile);
    const auto found = co_await std::move(task);
    if (!found)
        co_return std::nullopt;
    // Only the patient with this id counts, since relatives may share the mobile.
    if (const PatientPtr p = firstOf(*found, [&](const Patient &p) { return p.id == patientId; })) {
        if (sameMoney(p->duesAmount, std::max(0.0, before - amount)))
            co_return true;
        if (sameMoney(p->duesAmount, before))
            co_return false;
    }
    co_return std::nullopt; // not listed, or changed by something else meanwhile: this client cannot tell
}

// A doctor id that is absent, empty or not in the staff list gives the plain word "Doctor".
QString ClinicProvider::doctorLabel(const std::optional<QString> &doctorId) const
{
    const QString fallback = QStringLiteral("Doctor");
    if (!doctorId || doctorId->isEmpty())
        return fallback;
    for (const StaffUser &user : s.staff) {
        if (user.id != *doctorId)
            continue;
        // A staff user whose raw record has no "name" gets the fallback even if the parsed name is
        // set. Otherwise the name goes through withDoctorTitle.
        if (JsonRead::isMissing(user.raw.value(QStringLiteral("name"))))
            return fallback;
        return withDoctorTitle(user.name);
    }
    return fallback;
}

// Nothing is shown early. The queue entry is added locally only after the booking is confirmed,
// and only for a patient already held.
QCoro::Task<WriteResult> ClinicProvider::bookAppointment(QString patientId, bool isEmergency,
                                                         std::optional<QString> doctorId)
{
    QPointer<ClinicProvider> self(this);
    const QString branchId = s.activeBranch->id;
    log(QStringLiteral("ClinicProvider.bookAppointment: patientId=") + patientId + QStringLiteral(" isEmergency=")
        + boolText(isEmergency) + QStringLiteral(" doctorId=") + doctorId.value_or(QStringLiteral("null"))
        + QStringLiteral(" branchId=") + branchId);

    // The first held patient with this id is used. When none is held, the booking is still sent,
    // but no local entry or notification follows it.
    PatientPtr patient;
    for (const PatientPtr &p : std::as_const(s.patients))
        if (p && p->id == patientId) {
            patient = p;
            break;
        }
    if (!patient)
        log(QStringLiteral("ClinicProvider.bookAppointment: Patient not found in local list for id=") + patientId);

    // Queue ids from before the request let WriteCheck::newBooking find only an entry the booking
    // created.
    const QSet<QString> heldIds = idsOf(s.appointments);
    auto replyTask = ApiService::bookAppointment(patientId, branchId, isEmergency, doctorId);
    WriteResult answered = co_await std::move(replyTask);
    WriteResult result = frontDeskOutcome(std::move(answered));
    if (!self)
        co_return result;
    // The token is the server's: from its reply, or from the entry the queue read back shows.
    QString token = result.accepted ? bookedToken(result.reply) : QString();
    AppointmentPtr listed;
    auto confirming = WriteCheck::confirmedBy(this, std::move(result),
                                              [=] { return WriteCheck::newBooking(branchId, patientId, heldIds); }, &listed);
    result = co_await std::move(confirming);
    if (!self)
        co_return result;
    // A token from the entry that confirmed the booking replaces the one from the reply.
    if (listed)
        token = listed->tokenNumber;
    const bool booked = result.accepted;
    log(QStringLiteral("ClinicProvider.bookAppointment: API result = ") + boolText(booked));
    // The server may accept the booking while the patient is not held. That case skips the local
    // entry but still refreshes.
    if (booked && patient) {
        auto entry = std::make_shared<Appointment>();
        entry->id = localId("app_", QDateTime::currentMSecsSinceEpoch());
        entry->tokenNumber = token;
        entry->patient = patient;
        entry->appointmentTime = QDateTime::currentDateTime();
        entry->status = pending;
        entry->isEmergency = isEmergency;
        entry->doctorName = doctorLabel(doctorId);
        s.appointments.prepend(entry);
        s.todaysVisits += 1;
        s.waitingInQueue += 1;
        // The message reads "Token 12 booked for …" when the token is known, and "Token booked for
        // …" when it is not.
        const QString message = (token.isEmpty() ? QStringLiteral("Token") : QStringLiteral("Token ") + DisplayText::isolated(token))
                                + QStringLiteral(" booked for ") + patientName(patient) + QLatin1Char('.');
        if (isEmergency)
            addNotification(QStringLiteral("emergency"), titleEmergencyToken, message);
        else
            addNotification(QStringLiteral("approval"), titleBooked, message);
        notify();
    }
    // The refresh runs only after a successful booking, because a failed one changed nothing
    // locally.
    if (booked) {
        auto refresh = refreshActiveData();
        co_await std::move(refresh);
    }
    co_return result;
}

// A signed-in doctor gets their own userId(), even when it is nullopt, and approveAppointment then
// refuses. Other roles use the first listed doctor's id, or the fixed "1" when no doctor is
// listed.
std::optional<QString> ClinicProvider::doctorIdForCabinCall() const
{
    // A doctor calls for themself; nobody else's id may stand in for theirs.
    if (s.currentUser && s.currentRole == QLatin1String("doctor"))
        return userId();
    for (const StaffUser &user : s.staff) {
        if (!user.isRole(QStringLiteral("doctor")))
            continue;
        // Only the first doctor in the staff list is considered. If that doctor has no id, the
        // loop stops and the fixed id is used, even when a later doctor has one.
        if (!user.hasId())
            break;
        return user.id;
    }
    return QStringLiteral("1");
}

QCoro::Task<WriteResult> ClinicProvider::approveAppointment(QString appointmentId)
{
    QPointer<ClinicProvider> self(this);
    const std::optional<QString> doctorId = doctorIdForCabinCall();
    if (!doctorId) {
        log(QStringLiteral("ClinicProvider.approveAppointment: The signed-in doctor has no id; nothing sent."));
        co_return WriteResult::failed(ApiText::noUserId);
    }

    // The status is marked approved locally only when the entry is held. The request is sent
    // either way.
    AppointmentPtr entry;
    for (const AppointmentPtr &a : std::as_const(s.appointments))
        if (a && a->id == appointmentId) {
            entry = a;
            break;
        }
    QString previous;
    if (entry) {
        previous = entry->status;
        ++inPlaceEdits;
        entry->status = approved;
        // The waiting count is recomputed from the held entries rather than decremented, so it
        // matches the queue as now marked.
        s.waitingInQueue = pendingCount();
        notify();
    } else {
        log(QStringLiteral("ClinicProvider.approveAppointment: Appointment not in the queue for id=") + appointmentId);
    }

    // An empty branch id is used when no branch is active.
    const QString branchId = s.activeBranch ? s.activeBranch->id : QString();
    auto replyTask = ApiService::approveAppointment(appointmentId, *doctorId);
    WriteResult answered = co_await std::move(replyTask);
    WriteResult result = frontDeskOutcome(std::move(answered));
    if (!self)
        co_return result;
    // The patient may have been called: the queue says whether the visit left the waiting list.
    auto confirming = confirmed(std::move(result), [=, this] {
        return entrySaved<AppointmentPtr>([branchId] { return ApiService::getQueue(branchId); }, appointmentId, visitCalled);
    });
    result = co_await std::move(confirming);
    if (!self)
        co_return result;
    if (result.accepted) {
        if (entry)
            addNotification(QStringLiteral("consultation"), titleCabin,
                            QStringLiteral("Next turn alert sent to ") + patientName(entry->patient)
                                + tokenInBrackets(entry->tokenNumber, QString()) + QStringLiteral(" on WhatsApp!"));
    } else if (entry && entry->status == approved && result.check != WriteResult::Check::Unknown) {
        // Not called: back to waiting. When the queue could not tell, the patient may be in the
        // cabin: the mark stays until the server's queue replaces it.
        entry->status = previous;
        // An entry the refresh dropped from the list no longer counts toward the waiting number.
        if (s.appointments.contains(entry))
            s.waitingInQueue = pendingCount();
        notify();
    }
    auto refresh = refreshActiveData();
    co_await std::move(refresh);
    co_return result;
}

// These are the local details shown until the server names its own.
void ClinicProvider::signLocalPrescription(Prescription &rx) const
{
    rx.id = localId("ord_", QDateTime::currentMSecsSinceEpoch());
    // "ORD" followed by the digits of the millisecond count from index 7, which is the last six
    // digits of a 13-digit count. The clock is read again here, so this can differ from the id's
    // stamp.
    rx.prescriptionNumber = QStringLiteral("ORD") + QString::number(QDateTime::currentMSecsSinceEpoch()).mid(7);
    const std::optional<SignedInUser> doctor = user();
    // Missing doctor details fall back to the clinic defaults and to the provider's default degree
    // and registration text.
    rx.doctorName = doctor && !doctor->name.isEmpty() ? doctor->name : ClinicDefaults::doctorName();
    rx.doctorDegree = doctor && doctor->qualification ? *doctor->qualification : defaultDegree;
    rx.doctorRegNo = doctor && doctor->registrationNumber ? *doctor->registrationNumber : defaultRegistrationText;
    rx.date = QDateTime::currentDateTime();
    rx.status = pending;
    rx.isOnlineOrder = false;
    // This reads the active branch without checking for null.
    rx.clinicName = s.activeBranch->name;
}

QCoro::Task<WriteResult> ClinicProvider::addNewPrescription(QString advice, AppointmentPtr appointment,
                                                            ApiBody caseRecord, QList<PrescribedMedicine> medicines,
                                                            QString notes, PatientPtr patient, QStringList symptoms,
                                                            double totalAmount)
{
    QPointer<ClinicProvider> self(this);
    // Nothing is added locally without an appointment to save against.
    if (!appointment) {
        log(QStringLiteral("ClinicProvider.addNewPrescription: No appointment given; nothing saved."));
        co_return WriteResult::failed(QStringLiteral("No appointment is open for this prescription."));
    }

    // The symptoms travel in the case record, which is also the prescription's own copy.
    caseRecord = ConsultationSave::withSymptoms(std::move(caseRecord), symptoms);
    const QJsonObject proforma = ConsultationSave::asMap(caseRecord);

    auto rx = std::make_shared<Prescription>();
    rx->patient = patient;
    rx->symptoms = symptoms;
    rx->notes = notes;
    rx->medicines = medicines;
    rx->advice = advice;
    rx->totalAmount = totalAmount;
    rx->proforma = proforma;
    signLocalPrescription(*rx);

    // The counter mark and the waiting count before the change are both kept for the undo.
    const CounterMark mark = counterMark();
    const int waitingBefore = s.waitingInQueue;
    // The prescription is shown at once, before the server replies.
    s.prescriptions.prepend(rx);
    AppointmentPtr entry;
    for (const AppointmentPtr &a : std::as_const(s.appointments))
        if (a && a->id == appointment->id) {
            entry = a;
            break;
        }
    QString previous;
    if (entry) {
        previous = entry->status;
        ++inPlaceEdits;
        // Only an entry in the held queue is marked consulted.
        entry->status = consulted;
    }
    // The consulted count rises even when the visit is not held locally.
    s.consultedToday += 1;
    s.waitingInQueue = pendingCount();
    notify();

    const QString branchId = s.activeBranch ? s.activeBranch->id : QString();
    auto savedTask = ApiService::saveConsultation(appointment->id, notes, advice, medicines, caseRecord, totalAmount);
    // The save's result goes to confirmation as returned, without passing through
    // frontDeskOutcome.
    WriteResult result = co_await std::move(savedTask);
    if (!self)
        co_return result;
    // The id is copied out so the check lambda does not depend on `appointment`.
    const QString visitId = appointment->id;
    auto confirming = confirmed(std::move(result), [=, this] {
        // The save counts as confirmed when the queue read back shows this visit as consulted.
        return entrySaved<AppointmentPtr>([branchId] { return ApiService::getQueue(branchId); }, visitId, visitConsulted);
    });
    result = co_await std::move(confirming);
    if (!self)
        co_return result;
    if (result.accepted) {
        // Only the server's number is named: the local one is no number the pharmacy knows.
        const QString number = servedPrescriptionNumber(result.reply);
        if (!number.isEmpty())
            rx->prescriptionNumber = number;
        addNotification(QStringLiteral("prescription"), titlePrescription,
                        (number.isEmpty() ? QStringLiteral("Rx") : QStringLiteral("Rx #") + DisplayText::isolated(number))
                            + QStringLiteral(" ready for ")
                            + patientName(patient));
    } else {
        // Undone, so the form can be sent again without a second prescription.
        log(QStringLiteral("ClinicProvider.addNewPrescription: Consultation not saved; local prescription removed."));
        s.prescriptions.removeOne(rx);
        // The previous status is restored only if the entry still shows this call's consulted
        // mark.
        if (entry && entry->status == consulted)
            entry->status = previous;
        undoCount(&s.consultedToday, 1, mark);
        // If the queue was read again, the waiting count is recomputed. If only the stats are
        // unchanged, the exact value from before the save is restored. Otherwise the count is left
        // as it is.
        if (queueEpoch != mark.queue)
            s.waitingInQueue = pendingCount();
        else if (statsEpoch == mark.stats)
            s.waitingInQueue = waitingBefore;
        notify();
    }
    auto refresh = refreshActiveData();
    co_await std::move(refresh);
    co_return result;
}

QCoro::Task<WriteResult> ClinicProvider::dispenseOrder(QString prescriptionId, QString paymentMode, double amountPaid)
{
    QPointer<ClinicProvider> self(this);
    PrescriptionPtr rx;
    for (const PrescriptionPtr &p : std::as_const(s.prescriptions))
        if (p && p->id == prescriptionId) {
            rx = p;
            break;
        }
    // Only a held prescription can be dispensed, because its total and medicine days go into the
    // request.
    if (!rx) {
        log(QStringLiteral("ClinicProvider.dispenseOrder: Prescription not held for id=") + prescriptionId
            + QStringLiteral("; nothing sent."));
        co_return WriteResult::failed(QStringLiteral("This order is no longer listed. Refresh and try again."));
    }

    const CounterMark mark = counterMark();
    const QString previous = rx->status;
    ++inPlaceEdits;
    rx->status = dispensed;
    const bool cash = paymentMode == QLatin1String("Cash");
    // Only the exact text "Cash" goes to cash takings. Any other payment mode goes to online
    // takings.
    double *takings = cash ? &s.cashCollection : &s.onlineCollection;
    *takings += amountPaid;
    // The supply length is the longest of the medicines' days, so 5, 10 and 7 give 10. With no
    // medicines it is 15.
    int days = 15;
    if (!rx->medicines.isEmpty()) {
        days = rx->medicines.first().days;
        for (const PrescribedMedicine &m : std::as_const(rx->medicines))
            days = std::max(days, m.days);
    }

    const QString branchId = s.activeBranch ? s.activeBranch->id : QString();
    // The amount paid and the order total are sent separately.
    auto replyTask = ApiService::dispenseOrder(prescriptionId, paymentMode, amountPaid, rx->totalAmount, days);
    WriteResult answered = co_await std::move(replyTask);
    WriteResult result = frontDeskOutcome(std::move(answered));
    if (!self)
        co_return result;
    auto confirming = confirmed(std::move(result), [=, this] {
        // The dispense is confirmed when the branch's orders read back show this prescription as
        // no longer pending.
        return entrySaved<PrescriptionPtr>([branchId] { return ApiService::getOrders(branchId); }, prescriptionId, orderDispensed);
    });
    result = co_await std::move(confirming);
    if (!self)
        co_return result;
    if (result.accepted) {
        // Both the title and the closing sentence depend on whether the reply reports a WhatsApp
        // message as sent.
        addNotification(QStringLiteral("payment"), result.whatsAppSent() ? titleDispensedWhatsApp : titleDispensed,
                        QStringLiteral("Order #") + DisplayText::isolated(rx->prescriptionNumber) + QStringLiteral(" dispensed for ")
                            + patientName(rx->patient) + (result.whatsAppSent() ? QStringLiteral(". WhatsApp receipt dispatched!") : QStringLiteral(".")));
    } else {
        // The status is restored only if it still shows this call's dispensed mark.
        if (rx->status == dispensed)
            rx->status = previous;
        undoAmount(takings, amountPaid, mark);
    }
    // The screen is told after both outcomes, since the rollback above has no notify of its own.
    notify();
    auto refresh = refreshActiveData();
    co_await std::move(refresh);
    co_return result;
}

QCoro::Task<WriteResult> ClinicProvider::collectDues(PatientPtr patient, QString paymentMode, double amount)
{
    QPointer<ClinicProvider> self(this);
    if (!patient)
        co_return WriteResult::failed(QStringLiteral("Choose a patient first."));
    const CounterMark mark = counterMark();
    const double duesBefore = patient->duesAmount;
    // The amount due is floored at zero. With 300 owed and 500 paid the due becomes 0, while the
    // takings still rise by 500.
    const double duesAfter = std::max(0.0, duesBefore - amount);
    ++inPlaceEdits;
    patient->duesAmount = duesAfter;
    const bool cash = paymentMode == QLatin1String("Cash");
    double *takings = cash ? &s.cashCollection : &s.onlineCollection;
    *takings += amount;
    notify();

    const QString patientId = patient->id;
    const QString branchId = s.activeBranch->id;
    const QString mobile = patient->mobile;
    // The branch id and the mobile are copied before the await, so the check does not read state
    // that may have changed.
    auto replyTask = ApiService::collectDue(patientId, paymentMode, branchId, amount);
    WriteResult answered = co_await std::move(replyTask);
    WriteResult result = frontDeskOutcome(std::move(answered));
    if (!self)
        co_return result;
    // The dues are confirmed by reading the patient back by mobile and comparing the amount due
    // with the expected before and after values.
    auto confirming = confirmed(std::move(result), [=, this] { return duesSaved(patientId, mobile, duesBefore, amount); });
    result = co_await std::move(confirming);
    if (!self)
        co_return result;
    if (result.accepted) {
        addNotification(QStringLiteral("payment"), result.whatsAppSent() ? titleDuesWhatsApp : titleDues,
                        QStringLiteral("₹") + Format::shortestDecimal(amount) + QStringLiteral(" payment collected from ")
                            + patientName(patient)
                            + (result.whatsAppSent() ? QStringLiteral(". Digital WhatsApp receipt dispatched!") : QStringLiteral(".")));
    } else {
        // The old amount due is restored only if no refresh changed it after the optimistic write.
        if (patient->duesAmount == duesAfter)
            patient->duesAmount = duesBefore;
        undoAmount(takings, amount, mark);
        notify();
    }
    // The data is refreshed whatever the outcome.
    auto refresh = refreshActiveData();
    co_await std::move(refresh);
    co_return result;
}
