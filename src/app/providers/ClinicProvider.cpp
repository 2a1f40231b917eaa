#include "ClinicProvider.h"
#include "ClinicProviderPrivate.h"

#include "models/Format.h"
#include "models/JsonRead.h"
#include "models/OrderedJson.h"
#include "providers/ClinicHost.h"
#include "providers/HeapTuning.h"
#include "services/ApiService.h"
#include "services/ApiServiceOperations.h"
#include "services/CredentialStore.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include "LogCategory.h"
#include <QSaveFile>
#include <QSet>
#include <QElapsedTimer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>


#include <algorithm>
#include <stdexcept>
#include <vector>

HALVENOR_LOG_CATEGORY(lcClinic, "halvenor.providers.clinic")

using namespace ClinicDetail;

namespace {

// Removes the saved cookie and token (and an earlier version's separate pair), each awaited; a
// store failure throws StoreError.
QCoro::Task<> removeSavedCredentials(CredentialStore *store)
{
    // All asked for at once, so a read of any of them made after this call waits for its removal.
    std::vector<QCoro::Task<CredentialStore::Result>> removals;
    for (const QString &key : {ApiService::credentialsKey, ApiService::cookieKey, ApiService::tokenKey})
        removals.push_back(store->remove(key));
    QString error;
    for (auto &removal : removals) {
        const CredentialStore::Result result = co_await std::move(removal);
        if (!result.ok && error.isEmpty())
            error = result.error;
    }
    if (!error.isEmpty())
        throw StoreError(error);
}

QCoro::Task<> forgetSavedCredentials(CredentialStore *store)
{
    try {
        auto removal = removeSavedCredentials(store);
        co_await std::move(removal);
    } catch (const std::exception &e) {
        log(QStringLiteral("ClinicProvider.logout error: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<std::optional<QString>> readSavedCredential(CredentialStore *store, QString key)
{
    auto reading = store->read(key);
    const CredentialStore::Result result = co_await std::move(reading);
    if (!result.ok)
        throw StoreError(result.error);
    co_return result.value;
}

// The saved pair; an earlier version's two entries are moved into the one entry on the way.
// An entry that does not read is no session.
QCoro::Task<SessionCredentials> savedCredentials(CredentialStore *store)
{
    auto pairRead = readSavedCredential(store, ApiService::credentialsKey);
    const std::optional<QString> text = co_await std::move(pairRead);
    if (text) {
        if (auto pair = SessionCredentials::fromText(*text))
            co_return *pair;
        qCWarning(lcClinic) << "ClinicProvider.tryAutoLogin: The saved credentials could not be read.";
        co_return SessionCredentials{};
    }
    auto cookieRead = readSavedCredential(store, ApiService::cookieKey);
    const std::optional<QString> cookie = co_await std::move(cookieRead);
    auto tokenRead = readSavedCredential(store, ApiService::tokenKey);
    const std::optional<QString> token = co_await std::move(tokenRead);
    const SessionCredentials pair{cookie, token};
    if (pair.isEmpty())
        co_return pair;
    auto moving = store->save(ApiService::credentialsKey, pair.toText());
    if (const CredentialStore::Result moved = co_await std::move(moving); !moved.ok)
        throw StoreError(moved.error);
    for (const QString &key : {ApiService::cookieKey, ApiService::tokenKey}) {
        auto removal = store->remove(key);
        if (const CredentialStore::Result removed = co_await std::move(removal); !removed.ok)
            throw StoreError(removed.error);
    }
    co_return pair;
}

// A preference that could not be written is a store failure.
void writePreference(PreferencesAccess *prefs, const QString &key, const QVariant &value)
{
    if (!prefs->setValue(key, value))
        throw StoreError(QStringLiteral("could not write the preferences"));
}

// Removes the saved user, role and branch (the credentials live elsewhere).
void removeSavedSession(PreferencesAccess *prefs)
{
    for (const QString &key : {ClinicProvider::userDataKey, ClinicProvider::currentRoleKey, ClinicProvider::activeBranchKey})
        if (!prefs->remove(key))
            throw StoreError(QStringLiteral("could not write the preferences"));
}

const QString titleEmergencyWaiting = QStringLiteral("🚨 Emergency Patient Waiting");

const QString loginFallbackText = QStringLiteral("Invalid credentials. Server login failed.");

} // namespace

ClinicProvider::ClinicProvider(ClinicHost *host_, std::chrono::milliseconds refreshPeriod_,
                               std::chrono::milliseconds popupLife_, QObject *parent)
    : QObject(parent), host(host_), refreshPeriod(refreshPeriod_), popupLife(popupLife_)
{
    s.activeBranch = Branch::builtInDefault();
    startRefreshTimer();
}

ClinicProvider::~ClinicProvider() { dispose(); }

void ClinicProvider::dispose()
{
    if (refreshTimer) {
        refreshTimer->stop();
        delete refreshTimer;
        refreshTimer = nullptr;
    }
    disconnect(this, &ClinicProvider::changed, nullptr, nullptr);
}

void ClinicProvider::notify() { emit changed(); }

void ClinicProvider::startRefreshTimer()
{
    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(refreshPeriod);
    connect(refreshTimer, &QTimer::timeout, this, [this] { refreshActiveData(); });
    refreshTimer->start();
}

PreferencesAccess *ClinicProvider::preferences() const
{
    return host ? host->preferences() : nullptr;
}

PreferencesAccess *ClinicProvider::savedPreferences() const
{
    PreferencesAccess *prefs = preferences();
    if (!prefs)
        throw StoreError(QStringLiteral("no preferences store"));
    return prefs;
}

SoundPlayer *ClinicProvider::audioPlayer() const
{
    return host ? host->soundPlayer() : nullptr;
}

FolderLocator *ClinicProvider::directories() const
{
    return host ? host->folders() : nullptr;
}

QString ClinicProvider::roleOf(const Map &user)
{
    return SignedInUser::roleOf(user);
}

std::optional<SignedInUser> ClinicProvider::user() const
{
    if (!s.currentUser)
        return std::nullopt;
    return SignedInUser::fromJson(*s.currentUser);
}

std::optional<QString> ClinicProvider::userId() const
{
    const auto signedIn = user();
    return signedIn ? signedIn->id : std::nullopt;
}

QList<StaffUser> ClinicProvider::setStaff(QList<StaffUser> staff)
{
    QList<StaffUser> before = std::exchange(s.staff, std::move(staff));
    emit staffChanged();
    return before;
}

void ClinicProvider::adoptStaff(QList<StaffUser> staff)
{
    setStaff(std::move(staff));
    notify();
}

bool ClinicProvider::setActiveBranch(const BranchPtr &branch)
{
    if (!branch)
        return false;
    const bool another = !s.activeBranch || s.activeBranch->id != branch->id;
    // The held queue belongs to the branch it was read for.
    if (another)
        s.appointments = {};
    s.activeBranch = branch;
    ++branchEpoch;
    return another;
}

QCoro::Task<ReadResult<QList<PatientPtr>>> ClinicProvider::searchPatients(QString text)
{
    auto reading = ApiService::getPatients(text);
    co_return co_await std::move(reading);
}

void ClinicProvider::rememberPatient(const PatientPtr &patient)
{
    if (!patient || patientIndex.find(s.patients, patient->id) >= 0)
        return;
    s.patients.prepend(patient);
}

int ClinicProvider::pendingCount() const
{
    return static_cast<int>(std::count_if(s.appointments.cbegin(), s.appointments.cend(),
                                          [](const AppointmentPtr &a) { return a && a->isPending(); }));
}

// ---------------------------------------------------------------------------------------
// Refresh

namespace {

// A refresh read's value; a body found unchanged while the refresh needs it read after all is
// decoded now, on the reader thread.
template <class T>
QCoro::Task<ReadResult<T>> readAfterAll(ReadResult<ApiService::RefreshRead<T>> read)
{
    if (!read)
        co_return ReadResult<T>::failed(read.error, read.status);
    if (!read->unchanged)
        co_return ReadResult<T>::ok(std::move(*read->value), read.status);
    try {
        auto decoding = ApiOps::offThread(std::move(read->decode));
        ReadResult<T> decoded = co_await std::move(decoding);
        decoded.status = read.status;
        co_return decoded;
    } catch (const std::exception &e) {
        co_return ReadResult<T>::failed(errorText(e), read.status);
    }
}

template <class T>
bool bodyUnchanged(const ReadResult<ApiService::RefreshRead<T>> &read)
{
    return read && read->unchanged;
}

// Entries taken whole from the memo are held records; before they are merged over the held
// patients they are read afresh from their bytes.
template <class T>
void freshenTaken(ReplyReaders::Entries<T> &entries)
{
    for (qsizetype i = 0; i < qsizetype(entries.marks.size()) && i < entries.records.size(); ++i) {
        if (entries.marks[size_t(i)].memo < 0)
            continue;
        QString error;
        auto fresh = ReplyReaders::reread(entries, i, &error);
        if (!fresh)
            throw JsonRead::Error(error);
        entries.records[i] = std::move(fresh->first);
        entries.carried[i] = fresh->second;
        entries.marks[size_t(i)].memo = -1;
    }
}

// The same for the patients whose taken record had entries laid over it.
void freshenOverlaid(ApiService::PatientsRead &read, const EntryMerge::Memo<PatientPtr> &memo)
{
    if (!memo)
        return;
    ReplyReaders::Entries<PatientPtr> marked;
    marked.body = read.body;
    marked.marks = read.marks;
    for (qsizetype i = 0; i < qsizetype(read.marks.size()) && i < read.patients.size(); ++i) {
        const qint32 at = read.marks[size_t(i)].memo;
        if (at < 0 || !memo->entries[size_t(at)].overlaid)
            continue;
        QString error;
        auto fresh = ReplyReaders::reread(marked, i, &error);
        if (!fresh)
            throw JsonRead::Error(error);
        read.patients[i] = std::move(fresh->first);
    }
}

} // namespace

namespace {

bool isLocalBooking(const Appointment &a) { return a.id.startsWith(QLatin1String("app_")); }

} // namespace

// A refresh's merge, run on the reader thread so a large one never holds the UI thread. It is
// given what it needs of the held state as the UI thread found it when the replies were in:
// held records are only passed along by pointer, and what the merge reads of them was read on
// the UI thread then (the local records' mobile numbers) or never changes (the held queue's
// ids). The lists it reads from the replies are its own until the UI thread takes them.
struct ClinicProvider::RefreshMerge {
    // What it is given.
    ApiService::PatientsRead fetched;
    EntryMerge::Memos last; // what the held lists were merged into last time
    std::optional<ReplyReaders::Entries<AppointmentPtr>> queue;
    std::optional<ReplyReaders::Entries<PrescriptionPtr>> orders;
    QList<PatientPtr> localPatients;
    QStringList localPatientMobiles;
    QList<AppointmentPtr> localBookings;
    QStringList localBookingMobiles;
    QList<AppointmentPtr> heldQueue; // its ids only, for the arrival alerts
    bool alerts = false;

    // What it makes: the lists, the index of the patients and the queue's new arrivals.
    QList<PatientPtr> patients;
    PatientIndex index;
    qsizetype patientLocals = 0;
    QList<AppointmentPtr> appointments;
    qsizetype appointmentLocals = 0;
    QList<AppointmentPtr> arrivals;
    QList<PatientPtr> replaced; // the entries' own patient copies, to be freed
    qsizetype fetchedCount = 0; // what the patients reply listed
    EntryMerge::Memos memos;    // for the next refresh
    // Each queue entry's patient's mobile number, and whether the entry is a held record
    // (taken whole from the memo): a held record is not read here.
    std::vector<QString> queueMobiles;
    std::vector<bool> queueTaken;

    // An entry whose patient is a local record would lay its fields over a held record: such a
    // refresh is merged on the UI thread instead.
    bool namesLocalPatient() const
    {
        if (localPatients.isEmpty())
            return false;
        QSet<QString> ids;
        for (const PatientPtr &p : localPatients)
            ids.insert(p->id);
        const auto names = [&ids](const auto &entries) {
            return entries && std::any_of(entries->records.cbegin(), entries->records.cend(), [&ids](const auto &e) {
                       return e && e->patient && ids.contains(e->patient->id);
                   });
        };
        return names(queue) || names(orders);
    }

    void run()
    {
        fetchedCount = fetched.patients.size();
        ReplyReaders::Entries<PatientPtr> read;
        read.marks = std::move(fetched.marks);
        read.body = std::move(fetched.body);
        // Local patients stay first until the server lists one with their mobile number.
        QList<PatientPtr> locals;
        if (!localPatients.isEmpty()) {
            QSet<QString> mobiles;
            mobiles.reserve(fetched.patients.size());
            if (read.marks.size() == size_t(fetched.patients.size())) {
                for (const QString &mobile : EntryMerge::replyMobiles(read, fetched.patients, 0, last))
                    mobiles.insert(mobile);
            } else {
                for (const PatientPtr &p : std::as_const(fetched.patients))
                    mobiles.insert(patientMobile(p));
            }
            for (qsizetype i = 0; i < localPatients.size(); ++i)
                if (!mobiles.contains(localPatientMobiles[i]))
                    locals.append(localPatients[i]);
        }
        patientLocals = locals.size();
        if (locals.isEmpty()) {
            patients = std::move(fetched.patients);
            index.assign(std::move(fetched.index), patients);
        } else {
            locals.append(fetched.patients);
            patients = std::move(locals);
            fetched.patients = {};
            index.rebuild(patients);
        }
        // The patients read afresh have not been seen yet: the entries' fields may go into them
        // in place. Those taken whole from the memo stay as they are.
        EntryMerge::Lists lists{patients, patientLocals, index, read, queue ? &*queue : nullptr,
                                orders ? &*orders : nullptr, replaced};
        EntryMerge::Outcome merged = EntryMerge::merge(lists, last);
        memos = std::move(merged.memos);
        queueMobiles = std::move(merged.queueMobiles);
        queueTaken = std::move(merged.queueTaken);
        if (queue)
            mergeQueue();
    }

    void mergeQueue()
    {
        const QList<AppointmentPtr> &fetchedQueue = queue->records;
        if (alerts) {
            IdSet heldIds;
            heldIds.reserve(heldQueue.size());
            for (const AppointmentPtr &a : std::as_const(heldQueue))
                if (a)
                    heldIds.insert(a->id);
            // The server's copy of a booking made here was announced when it was made. A held
            // record (taken from the memo) is in the held queue already.
            const QSet<QString> announced(localBookingMobiles.cbegin(), localBookingMobiles.cend());
            for (qsizetype i = 0; i < fetchedQueue.size(); ++i) {
                const AppointmentPtr &entry = fetchedQueue[i];
                if (entry && !queueTaken[size_t(i)] && !heldIds.contains(entry->id)
                    && !announced.contains(queueMobiles[size_t(i)])
                    && (entry->status == pending || entry->status == approved))
                    arrivals.append(entry);
            }
        }
        // Local bookings stay first until the server's queue has an entry for their mobile number.
        QList<AppointmentPtr> locals;
        if (!localBookings.isEmpty()) {
            QSet<QString> mobiles;
            mobiles.reserve(fetchedQueue.size());
            for (const QString &mobile : queueMobiles)
                mobiles.insert(mobile);
            for (qsizetype i = 0; i < localBookings.size(); ++i)
                if (!mobiles.contains(localBookingMobiles[i]))
                    locals.append(localBookings[i]);
        }
        appointmentLocals = locals.size();
        if (locals.isEmpty()) {
            appointments = fetchedQueue;
        } else {
            locals.append(fetchedQueue);
            appointments = std::move(locals);
        }
    }
};

QCoro::Task<> ClinicProvider::refreshActiveData()
{
    QPointer<ClinicProvider> self(this);
    if (!s.currentUser) {
        log(QStringLiteral("ClinicProvider.refreshActiveData: Skipping active data refresh because currentUser is null."));
        co_return;
    }
    log(QStringLiteral("ClinicProvider.refreshActiveData: Triggered active data refresh..."));
    const quint64 epoch = branchEpoch;
    const quint64 sent = ++refreshesSent;
    const quint64 editsAtStart = inPlaceEdits;
    // Replies read before a record was changed here (a dispense, an approval, dues) would lay the
    // record as it was over the change; the write refreshes again once it is answered. Replies
    // older than those already laid in would do the same to a newer read.
    const auto outdated = [this, sent, editsAtStart] {
        if (inPlaceEdits == editsAtStart && sent > refreshLaidIn)
            return false;
        log(QStringLiteral("ClinicProvider.refreshActiveData: Replies older than the held data; dropped."));
        return true;
    };
    // A body with the bytes the held lists were merged from is not decoded again.
    std::shared_ptr<const RefreshBasis> known = usableBasis();

    // All five go out at once (a task starts as it is made); the large replies are decoded
    // on worker threads as they land. The arguments are locals, so nothing they refer to can
    // go while a read waits.
    const QString branch = s.activeBranch->id;
    auto usersTask = ApiService::listUsers();
    auto statsTask = ApiService::getStats(branch);
    EntryMerge::Memos memos = known ? known->memos : EntryMerge::Memos{};
    auto patientsTask = ApiService::refreshPatients(known ? known->patientsHash : 0, {memos.patients, true});
    auto queueTask = ApiService::refreshQueue(branch, known ? known->queueHash : 0, {memos.queue, true});
    auto ordersTask = ApiService::refreshOrders(branch, known ? known->ordersHash : 0, {memos.orders, true});

    try {
        auto users = co_await std::move(usersTask);
        auto stats = co_await std::move(statsTask);
        auto patientsRead = co_await std::move(patientsTask);
        auto queueRead = co_await std::move(queueTask);
        auto ordersRead = co_await std::move(ordersTask);
        // Replies to reads sent for another branch or before a log-out are dropped.
        if (!self || epoch != branchEpoch)
            co_return;
        // Only all three unchanged keep the held records: a patient list laid over by another
        // queue, say, is merged afresh from its records as read.
        const bool same = bodyUnchanged(patientsRead) && bodyUnchanged(queueRead) && bodyUnchanged(ordersRead)
                          && known == usableBasis();
        const quint64 hashes[3] = {patientsRead ? patientsRead->hash : 0, queueRead ? queueRead->hash : 0,
                                   ordersRead ? ordersRead->hash : 0};
        std::optional<ReadResult<ApiService::PatientsRead>> patients;
        std::optional<ReadResult<ReplyReaders::Entries<AppointmentPtr>>> queue;
        std::optional<ReadResult<ReplyReaders::Entries<PrescriptionPtr>>> orders;
        if (!same) {
            auto p = readAfterAll(std::move(patientsRead));
            patients = co_await std::move(p);
            auto q = readAfterAll(std::move(queueRead));
            queue = co_await std::move(q);
            auto o = readAfterAll(std::move(ordersRead));
            orders = co_await std::move(o);
            if (!self || epoch != branchEpoch)
                co_return;
        }
        // The merge runs on the reader thread when the patients were read (it meets only records
        // nobody has seen yet); otherwise the entries meet the held list, here.
        std::shared_ptr<RefreshMerge> merged;
        if (!same && *patients) {
            merged = std::make_shared<RefreshMerge>();
            for (const qsizetype i : patientIndex.textIdPositions(s.patients, QLatin1StringView("p_"))) {
                merged->localPatients.append(s.patients[i]);
                merged->localPatientMobiles.append(patientMobile(s.patients[i]));
            }
            for (const AppointmentPtr &held : std::as_const(s.appointments))
                if (held && isLocalBooking(*held)) {
                    merged->localBookings.append(held);
                    merged->localBookingMobiles.append(patientMobile(held->patient));
                }
            merged->heldQueue = s.appointments;
            merged->last = memos;
            merged->alerts = (s.currentRole == QLatin1String("doctor") || s.currentRole == QLatin1String("admin"))
                             && !s.appointments.isEmpty();
            merged->fetched = std::move(**patients);
            if (*queue)
                merged->queue = std::move(**queue);
            if (*orders)
                merged->orders = std::move(**orders);
            if (merged->namesLocalPatient()) {
                // Handed back whole to the merge here.
                **patients = std::move(merged->fetched);
                if (merged->queue)
                    **queue = std::move(*merged->queue);
                if (merged->orders)
                    **orders = std::move(*merged->orders);
                merged.reset();
            } else {
                auto merging = ApiOps::offThread([merged] {
                    merged->run();
                    return true;
                });
                co_await std::move(merging);
                if (!self || epoch != branchEpoch)
                    co_return;
            }
        }

        if (!merged && !same) {
            // Merged here, over held records: what was taken whole from the memo (a record the
            // last merge made) is read afresh first, on the reader thread.
            auto freshening = ApiOps::offThread([&patients, &queue, &orders, &memos] {
                if (*patients)
                    freshenOverlaid(**patients, memos.patients);
                if (*queue)
                    freshenTaken(**queue);
                if (*orders)
                    freshenTaken(**orders);
                return true;
            });
            co_await std::move(freshening);
            if (!self || epoch != branchEpoch)
                co_return;
        }
        if (outdated())
            co_return;
        refreshLaidIn = sent;
        QElapsedTimer clock;
        clock.start();
        if (users)
            released.staffLists.push_back(setStaff(std::move(*users)));
        if (stats) {
            log(QStringLiteral("ClinicProvider.refreshActiveData: Fetched stats successfully."));
            applyStats(*stats);
        }
        if (same) {
            keepBasis(*known);
        } else {
            RefreshBasis next;
            if (merged) {
                next.fetchedPatients = merged->fetchedCount;
                adoptMerge(*merged, next);
            } else {
                if (*patients) {
                    next.fetchedPatients = (*patients)->patients.size();
                    log(QStringLiteral("ClinicProvider.refreshActiveData: Fetched %1 patients.").arg(next.fetchedPatients));
                    next.patientLocals = applyPatients(std::move(**patients));
                }
                if (*queue) {
                    mergeEntryPatients(**queue, false);
                    log(QStringLiteral("ClinicProvider.refreshActiveData: Fetched %1 queue items.")
                            .arg((*queue)->records.size()));
                    next.appointmentLocals = applyQueue((*queue)->records);
                }
            }
            log(QStringLiteral("ClinicProvider.refreshActiveData: Fetching orders/prescriptions from API..."));
            if (*orders) {
                if (!merged)
                    mergeEntryPatients(**orders, true);
                auto &records = merged ? merged->orders->records : (*orders)->records;
                log(QStringLiteral("ClinicProvider.refreshActiveData: Successfully fetched %1 prescriptions.")
                        .arg(records.size()));
                released.prescriptionLists.push_back(std::exchange(s.prescriptions, std::move(records)));
            } else {
                log(QStringLiteral("ClinicProvider.refreshActiveData: ApiService.getOrders returned null."));
            }
            released.bases.push_back(std::move(basis));
            if (*patients && *queue && *orders) {
                next.patientsHash = hashes[0];
                next.queueHash = hashes[1];
                next.ordersHash = hashes[2];
                next.patients = s.patients;
                next.appointments = s.appointments;
                next.prescriptions = s.prescriptions;
                next.epoch = branchEpoch;
                next.edits = inPlaceEdits;
                if (merged)
                    next.memos = std::move(merged->memos);
                basis = std::make_shared<const RefreshBasis>(std::move(next));
            }
        }
        refreshCost.mergeNs = clock.nsecsElapsed();
        // A staff list refused to this role is no failure of the refresh; a figure of the wrong
        // type is one (its held value stands, so the home must say it is not fresh).
        const bool staffRead = users || users.status == 401 || users.status == 403;
        const bool statsRead = stats && stats->wrongTyped.isEmpty();
        staleData = !(staffRead && statsRead && (same || (*patients && *queue && *orders)));
        if (!staleData)
            lastComplete = QDateTime::currentDateTime();
        else
            log(QStringLiteral("ClinicProvider.refreshActiveData: Some reads failed; the held data is kept."));
    } catch (const std::exception &e) {
        // The operations never throw; this only keeps a fault from reaching the event loop.
        if (!self)
            co_return;
        log(QStringLiteral("ClinicProvider.refreshActiveData error: ") + errorText(e));
    }
    QElapsedTimer clock;
    clock.start();
    notify();
    if (!self)
        co_return;
    refreshCost.notifyNs = clock.nsecsElapsed();
    // The last basis and its memos are freed with the rest, off this thread.
    released.bases.push_back(std::move(known));
    released.memos.push_back(std::move(memos));
    releaseFreedMemory();
}

std::shared_ptr<const ClinicProvider::RefreshBasis> ClinicProvider::usableBasis() const
{
    if (!basis || basis->epoch != branchEpoch || basis->edits != inPlaceEdits)
        return nullptr;
    return basis;
}

namespace {

// The list a refresh that read `merged` again makes with the local records held now: those
// (in their order) that the server's part still does not know by mobile, then that part.
// `merged` is answered as it is, without a copy, when its own locals are the ones held.
template <class Ptr, class Mobile>
QList<Ptr> withHeldLocals(QList<Ptr> locals, const QList<Ptr> &merged, qsizetype mergedLocals, Mobile mobile)
{
    if (std::equal(locals.cbegin(), locals.cend(), merged.cbegin(), merged.cbegin() + mergedLocals)
        && locals.size() == mergedLocals)
        return merged;
    QSet<QString> known;
    for (qsizetype i = mergedLocals; i < merged.size(); ++i)
        if (merged[i])
            known.insert(mobile(*merged[i]));
    locals.removeIf([&](const Ptr &record) { return known.contains(mobile(*record)); });
    QList<Ptr> out;
    out.reserve(locals.size() + merged.size() - mergedLocals);
    out.append(locals);
    out.append(merged.mid(mergedLocals));
    return out;
}

} // namespace

// The refresh read the very bytes the held lists were merged from: the server's records stay
// as they are held; local records made since take their place in front by the merge rules.
void ClinicProvider::keepBasis(const RefreshBasis &known)
{
    log(QStringLiteral("ClinicProvider.refreshActiveData: Fetched %1 patients.").arg(known.fetchedPatients));
    QList<PatientPtr> localPatients;
    for (const qsizetype i : patientIndex.textIdPositions(s.patients, QLatin1StringView("p_")))
        localPatients.append(s.patients[i]);
    const QList<PatientPtr> patients = withHeldLocals(std::move(localPatients), known.patients, known.patientLocals,
                                                  [](const Patient &p) { return p.mobile; });
    if (patients.constData() != s.patients.constData() || patients.size() != s.patients.size())
        released.patientLists.push_back(std::exchange(s.patients, patients));
    if (s.totalPatients == 0)
        s.totalPatients = static_cast<int>(s.patients.size());

    log(QStringLiteral("ClinicProvider.refreshActiveData: Fetched %1 queue items.")
            .arg(known.appointments.size() - known.appointmentLocals));
    ++queueEpoch;
    QList<AppointmentPtr> localBookings;
    for (const AppointmentPtr &held : std::as_const(s.appointments))
        if (held && held->id.startsWith(QLatin1String("app_")))
            localBookings.append(held);
    const QList<AppointmentPtr> queue = withHeldLocals(std::move(localBookings), known.appointments,
                                                   known.appointmentLocals,
                                                   [](const Appointment &a) { return patientMobile(a.patient); });
    if (queue.constData() != s.appointments.constData() || queue.size() != s.appointments.size())
        released.appointmentLists.push_back(std::exchange(s.appointments, queue));
    s.waitingInQueue = pendingCount();

    log(QStringLiteral("ClinicProvider.refreshActiveData: Fetching orders/prescriptions from API..."));
    log(QStringLiteral("ClinicProvider.refreshActiveData: Successfully fetched %1 prescriptions.")
            .arg(known.prescriptions.size()));
    if (s.prescriptions.constData() != known.prescriptions.constData()
        || s.prescriptions.size() != known.prescriptions.size())
        released.prescriptionLists.push_back(std::exchange(s.prescriptions, known.prescriptions));

    // The lists with the locals laid in are what the next refresh meets.
    if (patients.constData() != known.patients.constData() || queue.constData() != known.appointments.constData()) {
        RefreshBasis next = known;
        next.patients = patients;
        next.patientLocals = patients.size() - (known.patients.size() - known.patientLocals);
        next.appointments = queue;
        next.appointmentLocals = queue.size() - (known.appointments.size() - known.appointmentLocals);
        basis = std::make_shared<const RefreshBasis>(std::move(next));
    }
}

// The reader thread's merge taken in. Local records that came or went while it ran (a walk-in
// registered, a failed one taken back) are laid in front of the server's part again by the
// merge rules, so none is lost or brought back.
void ClinicProvider::adoptMerge(RefreshMerge &merge, RefreshBasis &next)
{
    log(QStringLiteral("ClinicProvider.refreshActiveData: Fetched %1 patients.").arg(merge.fetchedCount));
    QList<PatientPtr> localPatients;
    for (const qsizetype i : patientIndex.textIdPositions(s.patients, QLatin1StringView("p_")))
        localPatients.append(s.patients[i]);
    if (localPatients == merge.localPatients) {
        next.patientLocals = merge.patientLocals;
        released.patientLists.push_back(std::exchange(s.patients, std::move(merge.patients)));
        patientIndex.assign(std::move(merge.index), s.patients);
    } else {
        QList<PatientPtr> list = withHeldLocals(std::move(localPatients), merge.patients, merge.patientLocals,
                                                [](const Patient &p) { return p.mobile; });
        next.patientLocals = list.size() - (merge.patients.size() - merge.patientLocals);
        released.patientLists.push_back(std::exchange(s.patients, std::move(list)));
        released.patientLists.push_back(std::move(merge.patients));
    }
    released.patients.append(std::move(merge.replaced));
    if (s.totalPatients == 0)
        s.totalPatients = static_cast<int>(s.patients.size());
    if (!merge.queue)
        return;

    log(QStringLiteral("ClinicProvider.refreshActiveData: Fetched %1 queue items.").arg(merge.queue->records.size()));
    ++queueEpoch;
    QList<AppointmentPtr> localBookings;
    for (const AppointmentPtr &held : std::as_const(s.appointments))
        if (held && isLocalBooking(*held))
            localBookings.append(held);
    if (!merge.arrivals.isEmpty()) {
        QSet<QString> announced;
        for (const AppointmentPtr &booking : std::as_const(localBookings))
            announced.insert(patientMobile(booking->patient));
        for (const AppointmentPtr &entry : std::as_const(merge.arrivals))
            if (!announced.contains(patientMobile(entry->patient)))
                raiseArrivalAlert(entry);
    }
    QList<AppointmentPtr> queue;
    if (localBookings == merge.localBookings) {
        next.appointmentLocals = merge.appointmentLocals;
        queue = std::move(merge.appointments);
    } else {
        queue = withHeldLocals(std::move(localBookings), merge.appointments, merge.appointmentLocals,
                               [](const Appointment &a) { return patientMobile(a.patient); });
        next.appointmentLocals = queue.size() - (merge.appointments.size() - merge.appointmentLocals);
    }
    released.appointmentLists.push_back(std::exchange(s.appointments, std::move(queue)));
    s.waitingInQueue = pendingCount();
}

void ClinicProvider::refreshOnFirstFrame()
{
    if (std::exchange(signInRefreshUnclaimed, false))
        return;
    refreshActiveData();
}

void ClinicProvider::applyStats(const ClinicStats &stats)
{
    ++statsEpoch;
    for (const QString &key : stats.wrongTyped)
        log(QStringLiteral("ClinicProvider.refreshActiveData: Ignoring stats value of the wrong type for ") + key);
    // A total of 0 says nothing: the merged list's size stands in for it.
    if (stats.totalPatients && *stats.totalPatients > 0)
        s.totalPatients = *stats.totalPatients;
    const std::pair<const std::optional<int> &, int *> counters[] = {
        {stats.todaysVisits, &s.todaysVisits},
        {stats.waitingInQueue, &s.waitingInQueue},
        {stats.consultedToday, &s.consultedToday},
    };
    for (const auto &[figure, field] : counters)
        if (figure)
            *field = *figure;
    const std::pair<const std::optional<double> &, double *> amounts[] = {
        {stats.cashCollection, &s.cashCollection},
        {stats.onlineCollection, &s.onlineCollection},
    };
    for (const auto &[figure, field] : amounts)
        if (figure)
            *field = *figure;
}

qsizetype ClinicProvider::applyPatients(ApiService::PatientsRead fetched)
{
    // Local patients stay first until the server lists one with their mobile number.
    QList<PatientPtr> locals;
    for (const qsizetype i : patientIndex.textIdPositions(s.patients, QLatin1StringView("p_")))
        locals.append(s.patients[i]);
    if (!locals.isEmpty()) {
        QSet<QString> mobiles;
        mobiles.reserve(fetched.patients.size());
        for (const PatientPtr &p : std::as_const(fetched.patients))
            mobiles.insert(patientMobile(p));
        locals.removeIf([&mobiles](const PatientPtr &held) { return mobiles.contains(held->mobile); });
    }
    const qsizetype kept = locals.size();
    if (locals.isEmpty()) {
        released.patientLists.push_back(std::exchange(s.patients, std::move(fetched.patients)));
        patientIndex.assign(std::move(fetched.index), s.patients);
    } else {
        locals.append(fetched.patients);
        released.patientLists.push_back(std::exchange(s.patients, std::move(locals)));
        patientIndex.rebuild(s.patients);
    }
    patientsUnseen = true;
    if (s.totalPatients == 0)
        s.totalPatients = static_cast<int>(s.patients.size());
    return kept;
}

template <class T>
void ClinicProvider::mergeEntryPatients(ReplyReaders::Entries<T> &read, bool fromOrder)
{
    // The patients this refresh read have not been shown yet: they may take the entries'
    // fields in place.
    patientIndex.mergeEntries(s.patients, read.records, read.carried, fromOrder, patientsUnseen, released.patients);
}

// Frees what the refresh let go of (the old lists: tens of thousands of records) on the
// reader thread, which made most of them, so the next refresh takes the same memory again
// without asking the system for it. The freed pages are handed back only once refreshes have
// stopped for a while (a sign-out): handing them back after every refresh would have each
// refresh fault them all in anew.
void ClinicProvider::releaseFreedMemory()
{
    patientsUnseen = false;
    (void)QtConcurrent::run(ApiOps::readerPool(), [garbage = std::exchange(released, {})]() mutable { garbage = {}; });
    if (!idleTrim) {
        idleTrim = new QTimer(this);
        idleTrim->setSingleShot(true);
        connect(idleTrim, &QTimer::timeout, this,
                [] { (void)QtConcurrent::run(ApiOps::readerPool(), &HeapTuning::releaseIdle); });
    }
    idleTrim->start(idleTrimDelay);
}

qsizetype ClinicProvider::applyQueue(const QList<AppointmentPtr> &fetched)
{
    ++queueEpoch;
    const bool alerts = (s.currentRole == QLatin1String("doctor") || s.currentRole == QLatin1String("admin"))
                        && !s.appointments.isEmpty();
    if (alerts) {
        IdSet heldIds;
        // The server's copy of a booking made here was announced when it was made.
        QSet<QString> announcedMobiles;
        heldIds.reserve(s.appointments.size());
        for (const AppointmentPtr &a : std::as_const(s.appointments)) {
            if (!a)
                continue;
            heldIds.insert(a->id);
            if (a->id.startsWith(QLatin1String("app_")))
                announcedMobiles.insert(patientMobile(a->patient));
        }
        for (const AppointmentPtr &entry : fetched)
            if (entry && !heldIds.contains(entry->id) && !announcedMobiles.contains(patientMobile(entry->patient))
                && (entry->status == pending || entry->status == approved))
                raiseArrivalAlert(entry);
    }

    // Local bookings stay first until the server's queue has an entry for their mobile number.
    QList<AppointmentPtr> locals;
    for (const AppointmentPtr &held : std::as_const(s.appointments))
        if (held && held->id.startsWith(QLatin1String("app_")))
            locals.append(held);
    if (!locals.isEmpty()) {
        QSet<QString> mobiles;
        mobiles.reserve(fetched.size());
        for (const AppointmentPtr &a : fetched)
            if (a)
                mobiles.insert(patientMobile(a->patient));
        locals.removeIf([&mobiles](const AppointmentPtr &held) { return mobiles.contains(patientMobile(held->patient)); });
    }
    const qsizetype kept = locals.size();
    if (locals.isEmpty()) {
        released.appointmentLists.push_back(std::exchange(s.appointments, fetched));
    } else {
        locals.append(fetched);
        released.appointmentLists.push_back(std::exchange(s.appointments, std::move(locals)));
    }
    s.waitingInQueue = pendingCount();
    return kept;
}

// ---------------------------------------------------------------------------------------
// Session

QCoro::Task<bool> ClinicProvider::login(QString email, QString password, QString role)
{
    QPointer<ClinicProvider> self(this);
    log(QStringLiteral("ClinicProvider.login: called with ") + email);
    s.isLoading = true;
    s.loginMessage.reset();
    s.signInNotice.reset();
    notify();

    bool result = false;
    try {
        if (email.toLower().trimmed().isEmpty() || password.trimmed().isEmpty()) {
            s.loginMessage = QStringLiteral("Email and password are required.");
        } else {
            auto signingIn = signIn(email, password, role);
            result = co_await std::move(signingIn);
            if (!self)
                co_return false;
            if (result) {
                // Known by now (the restore at start asked the store first).
                bool kept = false;
                if (CredentialStore *store = ApiService::credentialStore()) {
                    auto asking = store->reachable();
                    kept = co_await std::move(asking);
                }
                if (!self)
                    co_return false;
                if (!kept)
                    s.signInNotice = notRememberedText;
            }
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return false;
        log(QStringLiteral("ClinicProvider.login error: ") + errorText(e));
        if (!s.loginMessage)
            s.loginMessage = loginFallbackText;
        result = false;
    }
    s.isLoading = false;
    notify();
    co_return result;
}

QCoro::Task<bool> ClinicProvider::signIn(QString email, QString password, QString role)
{
    QPointer<ClinicProvider> self(this);
    auto replyTask = ApiService::login(email, password);
    const auto reply = co_await std::move(replyTask);
    if (!self)
        co_return false;
    const bool accepted = reply && reply->value(QStringLiteral("status")) == QJsonValue(QStringLiteral("success"));
    const QJsonValue userValue = reply ? reply->value(QStringLiteral("user")) : QJsonValue();
    if (!accepted || !userValue.isObject()) {
        QString message = loginFallbackText;
        if (reply && !accepted) {
            const QJsonValue m = reply->value(QStringLiteral("message"));
            if (m.isString() && !m.toString().isEmpty())
                message = m.toString();
        }
        if (accepted) { // accepted without a user: not a session this client can use
            auto discard = discardCredentials();
            co_await std::move(discard);
        }
        if (self) {
            s.loginMessage = DisplayText::cleaned(message);
            log(QStringLiteral("ClinicProvider.login: Login failed. Response message: ") + message);
        }
        co_return false;
    }
    const Map user = userValue.toObject();
    const QString accountRole = roleOf(user);
    if (!role.isEmpty() && role.toLower() != accountRole) {
        s.loginMessage = QStringLiteral("Please choose the right option. This account belongs to ") + DisplayText::isolated(accountRole)
                         + QLatin1Char('.');
        auto discard = discardCredentials();
        co_await std::move(discard);
        co_return false;
    }
    auto starting = startSession(user, accountRole);
    co_return co_await std::move(starting);
}

QCoro::Task<bool> ClinicProvider::startSession(Map user, QString role)
{
    QPointer<ClinicProvider> self(this);
    s.currentUser = user;
    s.currentRole = role;
    if (s.branches.isEmpty()) {
        auto branchesTask = ApiService::getBranches();
        auto branches = co_await std::move(branchesTask);
        if (!self)
            co_return false;
        if (branches && !branches->isEmpty())
            s.branches = *branches;
    }
    if (setActiveBranch(branchForUser(user)))
        emit activeBranchChanged();
    auto refresh = refreshActiveData();
    co_await std::move(refresh);
    if (!self)
        co_return false;
    signInRefreshUnclaimed = true;
    auto save = saveSessionToPrefs();
    co_await std::move(save);
    co_return bool(self);
}

BranchPtr ClinicProvider::branchForUser(const Map &user) const
{
    const QJsonValue branchId = user.value(QStringLiteral("branch_id"));
    if (!JsonRead::isMissing(branchId)) {
        const QString id = JsonRead::textForm(branchId);
        for (const BranchPtr &b : s.branches)
            if (b && b->id == id)
                return b;
    }
    if (!s.branches.isEmpty() && s.branches.first())
        return s.branches.first();
    return s.activeBranch;
}

QCoro::Task<> ClinicProvider::discardCredentials()
{
    ApiService::clearSession();
    if (CredentialStore *store = ApiService::credentialStore()) {
        try {
            auto removal = removeSavedCredentials(store);
            co_await std::move(removal);
        } catch (const std::exception &) {
            // ApiService has logged the store's failure; nothing is held in memory any more.
        }
    }
}

QCoro::Task<bool> ClinicProvider::tryAutoLogin()
{
    QPointer<ClinicProvider> self(this);
    log(QStringLiteral("ClinicProvider.tryAutoLogin: Started checking saved session..."));
    s.restoreMessage.reset();
    try {
        PreferencesAccess *prefs = savedPreferences();
        CredentialStore *store = ApiService::credentialStore();
        if (!store)
            throw StoreError(QStringLiteral("no credential store"));

        const QVariant launched = prefs->value(hasLaunchedBeforeKey);
        if (!(launched.typeId() == QMetaType::Bool && launched.toBool())) {
            auto clearing = clearFirstLaunch(prefs, store);
            co_await std::move(clearing);
            co_return false;
        }
        auto restoring = restoreCredentials(prefs, store);
        const std::optional<QString> userData = co_await std::move(restoring);
        if (!self || !userData)
            co_return false;
        auto checking = savedSessionValid(prefs, store);
        const bool valid = co_await std::move(checking);
        if (!self || !valid)
            co_return false;

        const Map user = restoreUser(prefs, *userData);
        auto settling = settleRestoredBranch(user);
        co_await std::move(settling);
        if (!self)
            co_return false;
        auto refresh = refreshActiveData();
        co_await std::move(refresh);
        if (!self)
            co_return false;
        signInRefreshUnclaimed = true;
        notify();
        co_return true;
    } catch (const std::exception &e) {
        if (self)
            log(QStringLiteral("ClinicProvider.tryAutoLogin error: ") + errorText(e));
    }
    co_return false;
}

QCoro::Task<> ClinicProvider::clearFirstLaunch(PreferencesAccess *prefs, CredentialStore *store)
{
    QPointer<ClinicProvider> self(this);
    log(QStringLiteral("ClinicProvider.tryAutoLogin: First launch detected. Clearing stale data."));
    // The server address is configuration, not session: it outlives the clear.
    // The installation's own settings outlive a first launch's clearing.
    const QVariant server = prefs->value(ApiService::baseUrlPreferenceKey);
    const QVariant caFile = prefs->value(ApiService::caFilePreferenceKey);
    if (!prefs->clear())
        throw StoreError(QStringLiteral("could not clear the preferences"));
    for (const auto &[key, value] : {std::pair{ApiService::baseUrlPreferenceKey, server}, std::pair{ApiService::caFilePreferenceKey, caFile}})
        if (value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty())
            writePreference(prefs, key, value);
    auto removal = removeSavedCredentials(store);
    co_await std::move(removal);
    if (self)
        writePreference(prefs, hasLaunchedBeforeKey, true);
}

QCoro::Task<std::optional<QString>> ClinicProvider::restoreCredentials(PreferencesAccess *prefs, CredentialStore *store)
{
    QPointer<ClinicProvider> self(this);
    auto pairRead = savedCredentials(store);
    SessionCredentials saved = co_await std::move(pairRead);
    if (!self)
        co_return std::nullopt;
    if (saved.cookie && saved.cookie->isEmpty())
        saved.cookie.reset();
    if (saved.token && saved.token->isEmpty())
        saved.token.reset();
    if (saved.isEmpty()) {
        log(QStringLiteral("ClinicProvider.tryAutoLogin: No saved cookie or token found."));
        co_return std::nullopt;
    }
    const QString userData = prefs->string(userDataKey);
    if (userData.isEmpty()) {
        log(QStringLiteral("ClinicProvider.tryAutoLogin: No user data found."));
        co_return std::nullopt;
    }
    ApiService::setCredentials(saved);
    co_return userData;
}

QCoro::Task<bool> ClinicProvider::savedSessionValid(PreferencesAccess *prefs, CredentialStore *store)
{
    QPointer<ClinicProvider> self(this);
    auto verdictTask = ApiService::checkSession();
    const ApiService::SessionCheck verdict = co_await std::move(verdictTask);
    if (!self)
        co_return false;
    switch (verdict) {
    case ApiService::SessionCheck::Valid:
        co_return true;
    case ApiService::SessionCheck::Refused: {
        log(QStringLiteral("ClinicProvider.tryAutoLogin: Server rejected session. Clearing saved data."));
        auto removal = removeSavedCredentials(store);
        co_await std::move(removal);
        if (!self)
            co_return false;
        removeSavedSession(prefs);
        ApiService::clearSession();
        co_return false;
    }
    case ApiService::SessionCheck::ServerError:
        // One failing server must not sign every workstation out.
        log(QStringLiteral("ClinicProvider.tryAutoLogin: Server error. Keeping saved session."));
        co_return false;
    case ApiService::SessionCheck::Untrusted:
        // Not the session's fault: it is kept, and the user is told what to set.
        log(QStringLiteral("ClinicProvider.tryAutoLogin: Server certificate refused. Keeping saved session."));
        s.restoreMessage = ApiService::certificateProblem();
        co_return false;
    case ApiService::SessionCheck::Unreachable:
        break;
    }
    // Unreachable or timed out: the session may still be good at the next start.
    log(QStringLiteral("ClinicProvider.tryAutoLogin: Server not reachable. Keeping saved session."));
    co_return false;
}

ClinicProvider::Map ClinicProvider::restoreUser(PreferencesAccess *prefs, const QString &userData)
{
    QJsonParseError parseError{};
    const QJsonDocument userDoc = QJsonDocument::fromJson(userData.toUtf8(), &parseError);
    if (!userDoc.isObject())
        throw StoreError(QStringLiteral("user_data is not a JSON object"));
    const Map user = userDoc.object();

    QString role;
    if (JsonRead::isMissing(user.value(QStringLiteral("role")))) {
        role = prefs->string(currentRoleKey).trimmed().toLower();
        if (role.isEmpty())
            role = QStringLiteral("doctor");
    } else {
        role = roleOf(user);
    }
    s.currentUser = user;
    s.currentRole = role;
    log(QStringLiteral("ClinicProvider.tryAutoLogin: Restored currentRole=") + role);

    const QVariant savedBranch = prefs->value(activeBranchKey);
    log(QStringLiteral("ClinicProvider.tryAutoLogin: Loaded activeBranch=")
        + (savedBranch.isValid() && !savedBranch.isNull() ? savedBranch.toString() : QStringLiteral("null")));
    if (savedBranch.typeId() == QMetaType::QString) {
        const QJsonDocument doc = QJsonDocument::fromJson(savedBranch.toString().toUtf8());
        if (doc.isObject()) {
            if (auto branch = Branch::fromPreferenceJson(doc.object()); branch && setActiveBranch(*branch))
                emit activeBranchChanged();
        }
    }
    log(QStringLiteral("ClinicProvider.tryAutoLogin: Session verified for ")
        + JsonRead::textForm(user.value(QStringLiteral("email"))) + QStringLiteral(" with role ") + role);
    return user;
}

QCoro::Task<> ClinicProvider::settleRestoredBranch(Map user)
{
    QPointer<ClinicProvider> self(this);
    auto branchesTask = ApiService::getBranches();
    auto branches = co_await std::move(branchesTask);
    if (!self)
        co_return;
    if (branches && !branches->isEmpty())
        s.branches = *branches;
    // A saved branch the user can no longer switch to is replaced as a sign-in picks one.
    if (!s.branches.isEmpty()) {
        const bool known = std::any_of(s.branches.cbegin(), s.branches.cend(), [this](const BranchPtr &b) {
            return b && b->id == s.activeBranch->id;
        });
        if (!known && setActiveBranch(branchForUser(user)))
            emit activeBranchChanged();
    }
}

QCoro::Task<> ClinicProvider::logout()
{
    QPointer<ClinicProvider> self(this);
    log(QStringLiteral("ClinicProvider.logout: Logging out and clearing saved session."));
    const bool wasSignedIn = s.currentUser.has_value();
    s.currentUser.reset();
    s.currentRole = QStringLiteral("doctor");
    signInRefreshUnclaimed = false;
    staleData = false;
    lastComplete = QDateTime();
    ++branchEpoch; // replies of reads started before are dropped
    ApiService::clearSession();
    if (wasSignedIn)
        emit signedOut();
    if (!self)
        co_return;
    try {
        removeSavedSession(savedPreferences());
    } catch (const std::exception &e) {
        log(QStringLiteral("ClinicProvider.logout error: ") + errorText(e));
    }
    // Started, not awaited: a keyring that is slow or gone never holds the sign-out. A later
    // sign-in's save queues behind the removal in the store.
    if (CredentialStore *store = ApiService::credentialStore())
        forgetSavedCredentials(store);
    notify();
}

void ClinicProvider::switchBranch(const BranchPtr &branch)
{
    if (!branch)
        return;
    const bool another = setActiveBranch(branch);
    signInRefreshUnclaimed = false;
    s.appointments = {};
    startSaveSessionToPrefs();
    refreshActiveData();
    notify();
    if (another)
        emit activeBranchChanged();
}

void ClinicProvider::startSaveSessionToPrefs() { saveSessionToPrefs(); }

QCoro::Task<> ClinicProvider::saveSessionToPrefs()
{
    try {
        PreferencesAccess *prefs = savedPreferences();
        if (!s.currentUser) {
            log(QStringLiteral("ClinicProvider._saveSessionToPrefs: Clearing session."));
            removeSavedSession(prefs);
            co_return;
        }
        // Only who signed in is logged, not the whole user object.
        auto field = [this](const QString &key) {
            const QJsonValue v = s.currentUser->value(key);
            return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
        };
        const QByteArray summary = OrderedJson::object(
            {{QStringLiteral("id"), field(QStringLiteral("id"))},
             {QStringLiteral("email"), field(QStringLiteral("email"))},
             {QStringLiteral("role"), field(QStringLiteral("role"))}});
        log(QStringLiteral("ClinicProvider._saveSessionToPrefs: Saving currentUser=") + QString::fromUtf8(summary)
            + QStringLiteral(", currentRole=") + s.currentRole);
        const QString userJson = QString::fromUtf8(QJsonDocument(*s.currentUser).toJson(QJsonDocument::Compact));
        writePreference(prefs, userDataKey, userJson);
        writePreference(prefs, currentRoleKey, s.currentRole);
        writePreference(prefs, activeBranchKey, QString::fromUtf8(s.activeBranch->toJsonText()));
        log(QStringLiteral("ClinicProvider._saveSessionToPrefs: Saved successfully."));
    } catch (const std::exception &e) {
        log(QStringLiteral("ClinicProvider._saveSessionToPrefs error: ") + errorText(e));
    }
}

// ---------------------------------------------------------------------------------------
// Notifications, pop-up and alarm

void ClinicProvider::addNotification(const QString &type, const QString &title, const QString &message)
{
    auto item = std::make_shared<NotificationItem>();
    item->title = title;
    item->message = message;
    item->time = QDateTime::currentDateTime();
    item->type = type;
    item->isRead = false;
    s.notifications.prepend(item);
    triggerPopupNotification(item);
}

void ClinicProvider::triggerPopupNotification(const NotificationItemPtr &item)
{
    s.popupNotification = item;
    notify();
    // Only this very item is cleared: a newer pop-up keeps its own full life.
    QTimer::singleShot(popupLife, this, [this, item] {
        if (s.popupNotification && s.popupNotification == item) {
            s.popupNotification.reset();
            notify();
        }
    });
}

void ClinicProvider::closePopupNotification()
{
    s.popupNotification.reset();
    notify();
}

void ClinicProvider::markAllNotificationsAsRead()
{
    for (const NotificationItemPtr &item : std::as_const(s.notifications))
        if (item)
            item->isRead = true;
    notify();
}

void ClinicProvider::clearNotifications()
{
    s.notifications.clear();
    notify();
}

void ClinicProvider::raiseArrivalAlert(const AppointmentPtr &entry)
{
    playAlertSound();
    const QString message = QStringLiteral("Token ") + DisplayText::isolated(entry->tokenNumber) + QStringLiteral(" for ")
                            + patientName(entry->patient) + QStringLiteral(" is waiting in your queue.");
    if (entry->isEmergency)
        addNotification(QStringLiteral("emergency"), titleEmergencyWaiting, message);
    else
        addNotification(QStringLiteral("approval"), newPatientBookedTitle(), message);
}

void ClinicProvider::playAlertSound() { playAlertSoundTask(); }

QCoro::Task<> ClinicProvider::playAlertSoundTask()
{
    QPointer<ClinicProvider> self(this);
    QString path;
    try {
        auto pathTask = getLocalAssetPath();
        path = co_await std::move(pathTask);
    } catch (...) {
        co_return; // already logged; only this alert stays silent
    }
    if (!self)
        co_return;
    try {
        SoundPlayer *player = audioPlayer();
        if (!player)
            throw StoreError(QStringLiteral("no audio player"));
        player->play(path);
    } catch (const std::exception &e) {
        log(QStringLiteral("ClinicProvider.playAlertSound: Error = ") + errorText(e));
    }
}

QCoro::Task<QString> ClinicProvider::getLocalAssetPath()
{
    try {
        FolderLocator *dirs = directories();
        if (!dirs)
            throw StoreError(QStringLiteral("no directory service"));
        const QString folder = dirs->temporaryDirectory();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            throw StoreError(QStringLiteral("no temporary folder"));
        const QString path = QDir(folder).filePath(alarmAssetName);
        if (!QFileInfo::exists(path)) {
            QFile asset(alarmAssetResource);
            if (!asset.open(QIODevice::ReadOnly))
                throw StoreError(QStringLiteral("cannot read ") + alarmAssetResource);
            const QByteArray bytes = asset.readAll();
            // Written whole or not at all, so a broken copy is never reused.
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                throw StoreError(QStringLiteral("cannot write ") + path);
        }
        co_return path;
    } catch (const std::exception &e) {
        log(QStringLiteral("ClinicProvider._getLocalAssetPath: Error copying asset = ") + errorText(e));
        throw;
    }
}
