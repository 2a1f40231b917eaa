// The courier desk's page, the daily closing and the three masters. Nothing changes before the
// server answers; the newest of overlapping reads decides what is shown.

#include "ClinicProvider.h"
#include "ClinicProviderPrivate.h"

#include <QJsonArray>

#include <algorithm>

using namespace ClinicDetail;

namespace {
// Back-office operations of the clinic provider: the courier desk's dashboard, the daily closing
// and its admin list, and the branch, staff and symptom masters. Each read notifies as it starts,
// with a spinner on or the old value cleared, and again when it lays in what the server sent. The
// courier and closing reads take a RequestTicket stamp and drop their reply when a newer read of
// the same kind has started or the provider is gone. Each write goes to ApiService first and, only
// when accepted, awaits a reload of the matching read before answering its WriteResult unchanged.
const QString courierFailedText = QStringLiteral("Failed to load courier orders. Please check your connection.");

// True only when a reply is present and its "status" is the string "success"; a missing reply,
// another value or a non-string status all count as failure.
bool hasSuccessStatus(const std::optional<QJsonObject> &reply)
{
    return reply && reply->value(QStringLiteral("status")) == QJsonValue(QStringLiteral("success"));
}

// Returned as the failure text when no signed-in user id is available, before any request is sent.
const QString noUserIdText = QStringLiteral("Your account has no user id on record; sign in again to do this.");
} // namespace

// ---- Courier desk ----

QCoro::Task<> ClinicProvider::fetchCourierDashboard()
{
    // Reloads with an empty query: every filter absent and the page at CourierQuery's default. The
    // reload after a courier status update comes through here, so it shows the unfiltered page.
    auto reload = fetchCourierDashboard(CourierQuery{});
    co_await std::move(reload);
}

QCoro::Task<> ClinicProvider::fetchCourierDashboard(CourierQuery query)
{
    QPointer<ClinicProvider> self(this);
    // A later take() makes this stamp no longer current, which is how a superseded fetch knows to
    // stay silent.
    const RequestTicket::Stamp stamp = courierTicket.take();
    // The spinner goes on and the last error is cleared before the request, while the previous
    // page stays shown until a new one replaces it.
    s.isCourierLoading = true;
    s.courierError.reset();
    notify();

    std::optional<CourierDashboardResponse> page;
    std::optional<QString> error;
    try {
        ApiService::CourierQuery request;
        // An absent filter and an empty one reach the request alike.
        request.status = query.status.value_or(QString());
        request.paymentStatus = query.paymentStatus.value_or(QString());
        request.date = query.date.value_or(QString());
        request.search = query.search.value_or(QString());
        request.page = query.page;
        auto pageTask = ApiService::getCourierDashboard(request);
        page = co_await std::move(pageTask);
    } catch (const std::exception &e) {
        // A thrown failure becomes error text; a request that answers nothing without throwing is
        // handled below as a plain failure.
        error = errorText(e);
    }
    // A newer fetch has started: it decides the page and ends the spinner.
    if (!self || !stamp.isCurrent())
        co_return;
    // Three outcomes: a thrown error shows "Error: " plus its text and is logged; a page replaces
    // the held one; no page gives the fixed failure text. In both failure cases the previous
    // dashboard stays held.
    if (error) {
        s.courierError = QStringLiteral("Error: ") + *error;
        log(QStringLiteral("fetchCourierDashboard error: ") + *error);
    } else if (page) {
        s.courierDashboard = std::move(page);
    } else {
        s.courierError = courierFailedText;
    }
    // Only the current fetch turns the spinner off, so an overlapping stale one cannot end it
    // early.
    s.isCourierLoading = false;
    notify();
}

QCoro::Task<std::optional<ShippingSlip>> ClinicProvider::fetchShippingSlip(QString prescriptionId)
{
    // A plain pass-through: nothing held changes and nothing is notified.
    auto slip = ApiService::getShippingSlip(prescriptionId);
    co_return co_await std::move(slip);
}

QCoro::Task<std::optional<ClinicProvider::Map>> ClinicProvider::fetchPrescriptionDetails(QString prescriptionId)
{
    // A plain pass-through like the slip read; the details are not kept in the state.
    auto details = ApiService::getPrescriptionDetails(prescriptionId);
    co_return co_await std::move(details);
}

QCoro::Task<WriteResult> ClinicProvider::updateCourierStatus(QString prescriptionId, CourierUpdate update)
{
    QPointer<ClinicProvider> self(this);
    auto replyTask = ApiService::updateCourierStatus(prescriptionId, update.courierNotes, update.courierPartner,
                                                          update.dispatchStatus, update.paymentMode,
                                                          update.paymentStatus, update.trackingNumber);
    const WriteResult result = co_await std::move(replyTask);
    // The dashboard reloads only when the write is accepted and its reply also says "success";
    // either way the result goes back unchanged, even when the provider has gone.
    if (self && result.accepted && hasSuccessStatus(result.reply)) {
        auto reload = fetchCourierDashboard();
        co_await std::move(reload);
    }
    co_return result;
}

// ---- Daily closing ----

void ClinicProvider::clearDailyClosingDetails()
{
    closingTicket.drop(); // a read still under way must not fill it again
    s.dailyClosing.reset();
    notify();
}

QCoro::Task<> ClinicProvider::fetchDailyClosing(QString date, std::optional<QString> branchId)
{
    QPointer<ClinicProvider> self(this);
    const RequestTicket::Stamp stamp = closingTicket.take();
    // Cleared and notified before the request, so the screen never shows another date's closing
    // while this one loads.
    s.dailyClosing.reset();
    notify();
    // Without a branch id the active branch's id is used, so an active branch must be held in that
    // case.
    const QString branch = branchId.value_or(s.activeBranch->id);
    auto replyTask = ApiService::getDailyClosing(branch, date);
    auto reply = co_await std::move(replyTask);
    // A read that brings nothing leaves the closing cleared, with no second notify.
    if (!self || !stamp.isCurrent() || !reply)
        co_return;
    s.dailyClosing = std::move(reply);
    notify();
}

QCoro::Task<> ClinicProvider::fetchAdminClosingReports(std::optional<QString> branchId, std::optional<QString> date)
{
    QPointer<ClinicProvider> self(this);
    const RequestTicket::Stamp stamp = closingListTicket.take();
    // Emptied before the request; a failed or superseded read leaves it empty.
    s.adminClosingReports = {};
    notify();
    auto replyTask = ApiService::listDailyClosings(branchId, date);
    const auto reply = co_await std::move(replyTask);
    if (!self || !stamp.isCurrent() || !hasSuccessStatus(reply))
        co_return;
    const QJsonValue reports = reply->value(QStringLiteral("reports"));
    QList<Map> list;
    // A missing "reports" gives an empty list that still replaces and notifies. toArray() answers
    // an empty array for a non-array value, hence the isArray check. For example [] is readable
    // and yields no entries, [{...},{...}] yields two maps, and [1] is logged and leaves the list
    // empty with no notify.
    if (!JsonRead::isMissing(reports)) {
        const QJsonArray entries = reports.toArray();
        const bool readable = reports.isArray() && std::all_of(entries.begin(), entries.end(), [](const QJsonValue &v) {
                                  return v.isObject();
                              });
        if (!readable) {
            log(QStringLiteral("ClinicProvider.fetchAdminClosingReports: \"reports\" is not a list of objects."));
            co_return;
        }
        for (const QJsonValue &v : entries)
            list.append(v.toObject());
    }
    s.adminClosingReports = std::move(list);
    notify();
}

QCoro::Task<WriteResult> ClinicProvider::submitDailyClosing(QString date)
{
    QPointer<ClinicProvider> self(this);
    // The closer is required: without a user id nothing is sent.
    const std::optional<QString> closer = signedInUserId();
    if (!closer) {
        log(QStringLiteral("ClinicProvider.submitDailyClosing: No signed-in user id; nothing sent."));
        co_return WriteResult::failed(noUserIdText);
    }
    // Taken before the await so the reload reads the branch the closing was sent for, even if the
    // user switches branch meanwhile.
    const QString branchId = s.activeBranch->id;
    auto okTask = ApiService::submitDailyClosing(branchId, date, *closer);
    const WriteResult ok = co_await std::move(okTask);
    // The reload is awaited, so the caller gets the result after the closing is read again. The
    // reload takes a new closing stamp, which supersedes any closing read still in flight.
    if (ok.accepted && self) {
        auto reload = fetchDailyClosing(date, branchId);
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::approveDailyClosing(QString closingId, QString adminNotes, QString date,
                                                      std::optional<QString> branchId)
{
    QPointer<ClinicProvider> self(this);
    const std::optional<QString> approver = signedInUserId();
    if (!approver) {
        log(QStringLiteral("ClinicProvider.approveDailyClosing: No signed-in user id; nothing sent."));
        co_return WriteResult::failed(noUserIdText);
    }
    // The approver's id goes with the notes, so an approval without a user id is refused here.
    auto okTask = ApiService::approveDailyClosing(closingId, *approver, adminNotes);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        // The branch id is passed on as given; with none, the reload uses whatever branch is
        // active when it runs.
        auto reload = fetchDailyClosing(date, branchId);
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::resetDailyClosing(QString closingId, QString date, std::optional<QString> branchId)
{
    QPointer<ClinicProvider> self(this);
    // A reset sends only the closing's id; no user id is needed for it.
    auto okTask = ApiService::resetDailyClosing(closingId);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        auto reload = fetchDailyClosing(date, branchId);
        co_await std::move(reload);
    }
    co_return ok;
}

// ---- Masters ----

QCoro::Task<> ClinicProvider::fetchBranchMaster()
{
    // The master reads take no ticket: of two overlapping reads, the reply that arrives last is
    // kept. A failed read keeps the held list and does not notify.
    QPointer<ClinicProvider> self(this);
    auto listTask = ApiService::listBranches();
    auto list = co_await std::move(listTask);
    if (!self || !list)
        co_return;
    s.branchMaster = std::move(*list);
    notify();
}

QCoro::Task<> ClinicProvider::fetchStaffMaster()
{
    QPointer<ClinicProvider> self(this);
    auto listTask = ApiService::listUsers();
    auto list = co_await std::move(listTask);
    if (!self || !list)
        co_return;
    s.staffMaster = std::move(*list);
    notify();
}

QCoro::Task<> ClinicProvider::fetchSymptomMaster()
{
    QPointer<ClinicProvider> self(this);
    auto listTask = ApiService::listSymptoms();
    auto list = co_await std::move(listTask);
    if (!self || !list)
        co_return;
    s.symptomMaster = std::move(*list);
    notify();
}

QCoro::Task<WriteResult> ClinicProvider::createBranch(QString name, QString address, QString status)
{
    QPointer<ClinicProvider> self(this);
    // Branch writes reload the branch master only after acceptance, so the list changes only from
    // what the server sends back.
    auto okTask = ApiService::storeBranch(name, address, status);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        auto reload = fetchBranchMaster();
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::updateBranch(QString id, QString name, QString address, QString status)
{
    QPointer<ClinicProvider> self(this);
    auto okTask = ApiService::updateBranch(id, name, address, status);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        auto reload = fetchBranchMaster();
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::deleteBranch(QString id)
{
    QPointer<ClinicProvider> self(this);
    auto okTask = ApiService::deleteBranch(id);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        auto reload = fetchBranchMaster();
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::createStaffUser(QString name, QString email, QString mobile, QString password,
                                                  QString role, QList<qint64> branches, QString status)
{
    QPointer<ClinicProvider> self(this);
    // The branches are sent as numeric ids, unlike the string ids used for the user itself.
    auto okTask = ApiService::storeUser(name, email, mobile, password, role, branches, status);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        auto reload = fetchStaffMaster();
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::updateStaffUser(QString id, QString name, QString email, QString mobile,
                                                  QString role, QList<qint64> branches, QString status,
                                                  std::optional<QString> password)
{
    QPointer<ClinicProvider> self(this);
    // The password is optional here and passed through as given, while creating a user requires
    // one.
    auto okTask = ApiService::updateUser(id, name, email, mobile, role, branches, status, password);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        auto reload = fetchStaffMaster();
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::deleteStaffUser(QString id)
{
    QPointer<ClinicProvider> self(this);
    auto okTask = ApiService::deleteUser(id);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        auto reload = fetchStaffMaster();
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::createSymptom(QString name)
{
    QPointer<ClinicProvider> self(this);
    auto okTask = ApiService::storeSymptom(name);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        // Symptom writes follow the same pattern, reloading the symptom master only after the
        // server accepts the change.
        auto reload = fetchSymptomMaster();
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::updateSymptom(QString id, QString name)
{
    QPointer<ClinicProvider> self(this);
    auto okTask = ApiService::updateSymptom(id, name);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        auto reload = fetchSymptomMaster();
        co_await std::move(reload);
    }
    co_return ok;
}

QCoro::Task<WriteResult> ClinicProvider::deleteSymptom(QString id)
{
    QPointer<ClinicProvider> self(this);
    auto okTask = ApiService::deleteSymptom(id);
    const WriteResult ok = co_await std::move(okTask);
    if (ok.accepted && self) {
        auto reload = fetchSymptomMaster();
        co_await std::move(reload);
    }
    co_return ok;
}
