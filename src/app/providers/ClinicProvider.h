#pragma once

#include "models/ClinicStats.h"
#include "models/EntryMerge.h"
#include "models/Models.h"
#include "models/PatientIndex.h"
#include "services/ApiService.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClinicHost;
class CredentialStore;
class FolderLocator;
class PreferencesAccess;
class QTimer;
class SoundPlayer;

// The one shared clinic state every screen observes. Screens read the getters and call the
// operations; `changed()` is emitted once per notify, synchronously.
class ClinicProvider : public QObject
{
    Q_OBJECT
public:
    using Map = QJsonObject;

    static constexpr std::chrono::milliseconds defaultRefreshPeriod{15000};
    static constexpr std::chrono::milliseconds defaultPopupLife{4000};

    // Preferences keys of the saved session (the credentials live in the secure store).
    static inline const QString userDataKey = QStringLiteral("user_data");
    static inline const QString currentRoleKey = QStringLiteral("current_role");
    static inline const QString activeBranchKey = QStringLiteral("active_branch");
    static inline const QString hasLaunchedBeforeKey = QStringLiteral("has_launched_before");

    // The alarm sound as bundled, and the file name of its playable copy.
    static inline const QString alarmAssetResource = QStringLiteral(":/assets/sounds/alarm.mp3");
    static inline const QString alarmAssetName = QStringLiteral("alarm.mp3");

    // The registration text of a prescription whose doctor has none on record.
    static inline const QString defaultRegistrationText = QStringLiteral("Reg No: H-99999 (Central Council of Homoeopathy)");
    static inline const QString defaultDegree = QStringLiteral("B.H.M.S.");

    // The preferences, the alarm's player and the temporary folder come from `host` (which
    // outlives the provider; none: the provider does without them). The periods are
    // parameters so tests can run in milliseconds.
    explicit ClinicProvider(ClinicHost *host = nullptr,
                            std::chrono::milliseconds refreshPeriod = defaultRefreshPeriod,
                            std::chrono::milliseconds popupLife = defaultPopupLife, QObject *parent = nullptr);
    ~ClinicProvider() override;

    // Stops the refresh timer and drops every subscriber; called when the provider leaves
    // the root view.
    void dispose();

    // ---- State ----
    const QString &currentRole() const { return s.currentRole; }
    const BranchPtr &activeBranch() const { return s.activeBranch; }
    const QList<BranchPtr> &branches() const { return s.branches; }
    int totalPatients() const { return s.totalPatients; }
    int todaysVisits() const { return s.todaysVisits; }
    int waitingInQueue() const { return s.waitingInQueue; }
    int consultedToday() const { return s.consultedToday; }
    double cashCollection() const { return s.cashCollection; }
    double onlineCollection() const { return s.onlineCollection; }
    const QList<PatientPtr> &patients() const { return s.patients; }
    const QList<AppointmentPtr> &appointments() const { return s.appointments; }
    const QList<PrescriptionPtr> &prescriptions() const { return s.prescriptions; }
    const QList<NotificationItemPtr> &notifications() const { return s.notifications; }
    const NotificationItemPtr &popupNotification() const { return s.popupNotification; }
    bool isLoading() const { return s.isLoading; }
    // The signed-in user's object as the server sent it (saved and restored unchanged).
    const std::optional<Map> &currentUser() const { return s.currentUser; }
    // The same, read: id, name, role, branch, qualification; none while signed out.
    std::optional<SignedInUser> user() const;
    // The signed-in user's id; none while signed out or when the account has none. Actions
    // that name the user (closer, approver, calling doctor) are refused without one.
    std::optional<QString> userId() const;
    const std::optional<QString> &loginMessage() const { return s.loginMessage; }
    // Why the last session restore could not be checked, when the user must be told (the
    // server's certificate was refused); none otherwise.
    const std::optional<QString> &restoreMessage() const { return s.restoreMessage; }
    // Said after a sign-in that worked but will not be kept for the next start (no keyring).
    const std::optional<QString> &signInNotice() const { return s.signInNotice; }
    static inline const QString notRememberedText = QStringLiteral(
        "Signed in for this run only: no keyring (Secret Service) answers on this computer, so the session "
        "will not be remembered here and the next start asks to sign in again.");
    // The staff users, reloaded by every refresh and by MastersStore::fetchStaff.
    const QList<StaffUser> &staff() const { return s.staff; }
    QList<StaffUser> activeDoctors() const { return StaffUser::activeDoctors(s.staff); }

    // The server's patients whose name, mobile or UHID matches `text` (the empty text: all);
    // changes nothing held. A failure says why.
    QCoro::Task<ReadResult<QList<PatientPtr>>> searchPatients(QString text);

    // A patient picked from a server search goes to the head of the patient list (unless one
    // with its id is held) so a booking that follows finds it; no notify.
    void rememberPatient(const PatientPtr &patient);

    // ---- Refresh ----
    // Reloads staff, statistics, patients, queue and orders of the active branch, then
    // notifies. Does nothing while nobody is signed in. Never throws. The five reads go out
    // together and are decoded on worker threads; their answers are merged here in that order,
    // once, and only when no branch switch or log-out came in between.
    QCoro::Task<> refreshActiveData();
    // The refresh a screen starts when its first frame is up. The one right after a sign-in is
    // skipped: the sign-in has just loaded the same data.
    void refreshOnFirstFrame();

    // Whether the last refresh read everything it asks for (a refusal of the staff list to a
    // role that may not see it aside). When it did not, what is held is older than it looks:
    // lastCompleteRefresh() says since when (invalid when no refresh has read everything yet).
    bool refreshFailed() const { return staleData; }
    QDateTime lastCompleteRefresh() const { return lastComplete; }

    // What the last refresh's merge cost on this thread (for the benchmark).
    struct RefreshCost {
        qint64 mergeNs = 0;  // staff to orders, into the held state
        qint64 notifyNs = 0; // the one changed() at its end
    };
    const RefreshCost &lastRefreshCost() const { return refreshCost; }

    // ---- Session ----
    QCoro::Task<bool> login(QString email, QString password, QString role);
    QCoro::Task<bool> tryAutoLogin();
    QCoro::Task<> logout();
    void switchBranch(const BranchPtr &branch);

    // ---- Notifications ----
    void triggerPopupNotification(const NotificationItemPtr &item);
    void closePopupNotification();
    void markAllNotificationsAsRead();
    void clearNotifications();

    // ---- Front-desk writes (optimistic) ----
    // Each answers the server's verdict (WriteResult: accepted, the server's message or a
    // plain failure text, the reply). The state changes before the request; a write that is
    // not accepted is undone and raises no success notification.
    QCoro::Task<WriteResult> registerPatientAndAppointment(QString name, QString mobile, int age, QString gender,
                                                           QString address, bool isEmergency);
    struct Registration {
        WriteResult write;
        PatientPtr patient; // the registered patient as the server lists it; null on failure
    };
    QCoro::Task<Registration> registerPatientOnly(QString name, QString mobile, int age, QString gender,
                                                  QString address, std::optional<QString> uhid);
    QCoro::Task<WriteResult> bookAppointment(QString patientId, bool isEmergency, std::optional<QString> doctorId);
    QCoro::Task<WriteResult> approveAppointment(QString appointmentId);
    // On failure the local prescription is removed, so the form can be sent again.
    // caseRecord: the OPD case record in its own key order; "symptoms" is put into it.
    QCoro::Task<WriteResult> addNewPrescription(QString advice, AppointmentPtr appointment, ApiBody caseRecord,
                                                QList<PrescribedMedicine> medicines, QString notes, PatientPtr patient,
                                                QStringList symptoms, double totalAmount);
    QCoro::Task<WriteResult> dispenseOrder(QString prescriptionId, QString paymentMode, double amountPaid);
    QCoro::Task<WriteResult> collectDues(PatientPtr patient, QString paymentMode, double amount);

    // For MastersStore: a staff list it has just read replaces the held one; notifies.
    void adoptStaff(QList<StaffUser> staff);

    // A held record was changed in place outside the provider (the profile's edit): the next
    // refresh takes every record from the server again, even from a reply it has seen before.
    void noteRecordEdited() { ++inPlaceEdits; }

    // The account's role as a user object gives it: "role" trimmed and lower-cased,
    // "doctor" when absent or blank.
    static QString roleOf(const Map &user);

signals:
    // Once per notify, synchronously.
    void changed();
    // The staff list was replaced (a refresh or MastersStore); a notify follows or has come.
    void staffChanged();
    // The active branch is another one (its id changed): a switch, or the branch a sign-in or
    // a restored session settles on. Emitted once the provider holds the new branch.
    void activeBranchChanged();
    // The signed-in user signed out: emitted at once, before the saved session is cleared, so
    // what was read for that user can be dropped before anything else runs.
    void signedOut();
    // A write got no answer that says what became of it; the clinic records are being read
    // back to find out (ApiText::checking says so to the user).
    void checkingWrite();
    // The read back has come (whatever it found); the write's outcome follows.
    void checkedWrite();

private:
    struct State {
        QString currentRole = QStringLiteral("doctor");
        BranchPtr activeBranch;
        QList<BranchPtr> branches;
        int totalPatients = 0;
        int todaysVisits = 0;
        int waitingInQueue = 0;
        int consultedToday = 0;
        double cashCollection = 0;
        double onlineCollection = 0;
        QList<PatientPtr> patients;
        QList<AppointmentPtr> appointments;
        QList<PrescriptionPtr> prescriptions;
        QList<NotificationItemPtr> notifications;
        NotificationItemPtr popupNotification;
        bool isLoading = false;
        std::optional<Map> currentUser;
        std::optional<QString> loginMessage;
        std::optional<QString> restoreMessage;
        std::optional<QString> signInNotice;
        QList<StaffUser> staff;
    };

    void notify();
    void startRefreshTimer();
    QCoro::Task<> saveSessionToPrefs();
    void startSaveSessionToPrefs();
    // Answers whether the branch's id differs from the one held before.
    bool setActiveBranch(const BranchPtr &branch);
    void addNotification(const QString &type, const QString &title, const QString &message);
    void raiseArrivalAlert(const AppointmentPtr &entry);
    void playAlertSound();
    QCoro::Task<> playAlertSoundTask();
    QCoro::Task<QString> getLocalAssetPath();
    QCoro::Task<> discardCredentials();
    void applyStats(const ClinicStats &stats);
    // What the held patients, queue and orders were last merged from: the three bodies'
    // fingerprints and the lists as merged then. A refresh whose three bodies have those bytes
    // again keeps the held records and only lays the local ones in front of them again.
    struct RefreshBasis {
        quint64 patientsHash = 0, queueHash = 0, ordersHash = 0;
        QList<PatientPtr> patients;         // as merged: local patients first
        qsizetype patientLocals = 0;
        QList<AppointmentPtr> appointments; // as merged: local bookings first
        qsizetype appointmentLocals = 0;
        QList<PrescriptionPtr> prescriptions;
        qsizetype fetchedPatients = 0;      // what the patients reply listed, for the log line
        quint64 epoch = 0;                  // branchEpoch and inPlaceEdits then
        quint64 edits = 0;
        // What each entry of the three lists came to (none when they were merged here): the
        // next refresh reads only the entries whose bytes it does not find there.
        EntryMerge::Memos memos;
    };
    // A refresh's merge on the reader thread, and its lists taken in here.
    struct RefreshMerge;
    void adoptMerge(RefreshMerge &merge, RefreshBasis &next);
    // The basis when the held lists still follow from it, else null.
    std::shared_ptr<const RefreshBasis> usableBasis() const;
    void keepBasis(const RefreshBasis &known);
    // Answers how many local patients lead the new list.
    qsizetype applyPatients(ApiService::PatientsRead fetched);
    // Answers how many local bookings lead the new queue.
    qsizetype applyQueue(const QList<AppointmentPtr> &fetched);
    template <class T>
    void mergeEntryPatients(ReplyReaders::Entries<T> &read, bool fromOrder);
    void releaseFreedMemory();
    BranchPtr branchForUser(const Map &user) const;
    int pendingCount() const;
    // Undoing an optimistic change: only while no server figure has replaced the counter.
    struct CounterMark {
        quint64 stats;
        quint64 queue;
    };
    CounterMark counterMark() const { return {statsEpoch, queueEpoch}; }
    void undoCount(int *field, int delta, CounterMark mark);
    void undoAmount(double *field, double delta, CounterMark mark);
    void undoWaiting(int delta, CounterMark mark);
    QList<StaffUser> setStaff(QList<StaffUser> staff); // answers the list it replaced
    std::optional<QString> doctorIdForCabinCall() const;
    // A prescription made here: its local id and number, the signed-in doctor, now, pending.
    void signLocalPrescription(Prescription &rx) const;
    // A write the server did not confirm, read back from the clinic records: whether they show
    // it saved, nullopt when they could not be read or cannot tell.
    // `result` as it is unless it is unconfirmed; then checked by what `check` finds
    // (WriteCheck::confirmed).
    QCoro::Task<WriteResult> confirmed(WriteResult result, std::function<QCoro::Task<std::optional<bool>>()> check);
    // The registration's patient: null when the records show none, nullopt when unreadable.
    QCoro::Task<std::optional<PatientPtr>> registeredPatient(QString name, QString mobile, QSet<QString> heldIds);
    // The queue or orders entry `id` as `saved` reads it; nullopt when not listed.
    template <class T>
    QCoro::Task<std::optional<bool>> entrySaved(std::function<QCoro::Task<ReadResult<ReplyReaders::Entries<T>>>()> read, QString id,
                                                bool (*saved)(const typename T::element_type &));
    QCoro::Task<std::optional<bool>> duesSaved(QString patientId, QString mobile, double before, double amount);
    QString doctorLabel(const std::optional<QString> &doctorId) const;
    PreferencesAccess *preferences() const;
    PreferencesAccess *savedPreferences() const; // throws StoreError without a store
    // The steps of login(): the server's verdict on the credentials, then the session it opens.
    QCoro::Task<bool> signIn(QString email, QString password, QString role);
    QCoro::Task<bool> startSession(Map user, QString role);
    // The steps of tryAutoLogin().
    QCoro::Task<> clearFirstLaunch(PreferencesAccess *prefs, CredentialStore *store);
    // The saved credentials made current; the saved user's JSON, none without a session to try.
    QCoro::Task<std::optional<QString>> restoreCredentials(PreferencesAccess *prefs, CredentialStore *store);
    // Whether the server takes the restored session; a session it refuses is forgotten.
    QCoro::Task<bool> savedSessionValid(PreferencesAccess *prefs, CredentialStore *store);
    // The saved user, role and branch made current; answers the user.
    Map restoreUser(PreferencesAccess *prefs, const QString &userData);
    QCoro::Task<> settleRestoredBranch(Map user);
    SoundPlayer *audioPlayer() const;
    FolderLocator *directories() const;

    ClinicHost *host = nullptr;
    std::chrono::milliseconds refreshPeriod;
    std::chrono::milliseconds popupLife;
    QTimer *refreshTimer = nullptr;
    State s;
    // id -> position in s.patients, kept with the list across refreshes.
    PatientIndex patientIndex;
    RefreshCost refreshCost;
    // What a refresh let go of, freed on a worker after its notify.
    struct Released {
        std::vector<QList<PatientPtr>> patientLists;
        QList<PatientPtr> patients;
        std::vector<QList<AppointmentPtr>> appointmentLists;
        std::vector<QList<PrescriptionPtr>> prescriptionLists;
        std::vector<QList<StaffUser>> staffLists;
        std::vector<std::shared_ptr<const RefreshBasis>> bases;
        std::vector<EntryMerge::Memos> memos;
    };
    Released released;
    // Hands the heap's free pages back to the system once no refresh has run for this long.
    static constexpr std::chrono::seconds idleTrimDelay{60};
    QTimer *idleTrim = nullptr;
    // The patient list was read by the refresh that is merging now; nobody has seen it yet.
    bool patientsUnseen = false;
    // Set when a sign-in's own refresh has loaded the data and no screen has asked again yet.
    bool signInRefreshUnclaimed = false;
    // Changes whenever the active branch changes or the user signs out, so replies of reads
    // started before are dropped.
    quint64 branchEpoch = 0;
    // Change whenever server statistics or a server queue replace the counters, so undoing an
    // optimistic change never corrects the server's own figures.
    quint64 statsEpoch = 0;
    quint64 queueEpoch = 0;
    bool staleData = false;
    QDateTime lastComplete;
    std::shared_ptr<const RefreshBasis> basis;
    // Counts the changes made in place to held records (a status, the dues, an edit).
    quint64 inPlaceEdits = 0;
    // Refreshes in the order they were sent, and the latest one whose replies were laid in: an
    // older one answered late never lays its lists over a newer one's.
    quint64 refreshesSent = 0;
    quint64 refreshLaidIn = 0;
};
