#pragma once
// The admin masters: branches, staff users and symptoms, with their create, update and
// delete actions. The staff list is the clinic state's own (every refresh reloads it too).

#include "models/BranchRecord.h"
#include "models/StaffUser.h"
#include "models/Symptom.h"
#include "providers/Store.h"
#include "services/WriteResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class MastersStore : public Store
{
    Q_OBJECT
public:
    explicit MastersStore(ClinicProvider *clinic, QObject *parent = nullptr);

    // A failed read keeps the list held and reports failed.
    const Remote<QList<BranchRecord>> &branches() const { return branchList; }
    const Remote<QList<StaffUser>> &staff() const { return staffList; }
    const Remote<QList<Symptom>> &symptoms() const { return symptomList; }

    QCoro::Task<> fetchBranches();
    QCoro::Task<> fetchStaff();
    QCoro::Task<> fetchSymptoms();

    // Each reads its list again, before answering, when the server accepted the change; when
    // its answer was lost, the list read back says whether it was saved (WriteResult::check).
    // Role and status go lower-cased; `branches` holds at most one branch id in practice.
    QCoro::Task<WriteResult> createBranch(QString name, QString address, QString status);
    QCoro::Task<WriteResult> updateBranch(QString id, QString name, QString address, QString status);
    QCoro::Task<WriteResult> deleteBranch(QString id);
    QCoro::Task<WriteResult> createStaffUser(QString name, QString email, QString mobile, QString password,
                                             QString role, QList<qint64> branches, QString status);
    // password none or empty: unchanged.
    QCoro::Task<WriteResult> updateStaffUser(QString id, QString name, QString email, QString mobile, QString role,
                                             QList<qint64> branches, QString status, std::optional<QString> password);
    QCoro::Task<WriteResult> deleteStaffUser(QString id);
    QCoro::Task<WriteResult> createSymptom(QString name);
    QCoro::Task<WriteResult> updateSymptom(QString id, QString name);
    QCoro::Task<WriteResult> deleteSymptom(QString id);

private:
    enum class List { Branches, Staff, Symptoms };
    // Whether the list as just read back shows the write saved; nullopt: it cannot tell.
    using Judge = std::function<std::optional<bool>()>;
    // Reads the list again; answers whether this read's value was taken.
    QCoro::Task<bool> reload(List list);
    QCoro::Task<std::optional<bool>> listShows(List list, Judge judge);
    // Accepted: the list is read again before the answer. Unconfirmed: the list read back
    // says whether it was saved (`judge`) and shows what the server holds either way.
    QCoro::Task<WriteResult> thenReload(QCoro::Task<WriteResult> writing, List list, Judge judge);
    void takeClinicStaff();
    Remote<QList<BranchRecord>> branchList;
    Remote<QList<StaffUser>> staffList;
    Remote<QList<Symptom>> symptomList;
    RequestTicket branchTicket;
    RequestTicket staffTicket;
    RequestTicket symptomTicket;
    bool adopting = false;
};
