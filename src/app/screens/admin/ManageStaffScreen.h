#pragma once

#include "models/StaffUser.h"
#include "screens/admin/MasterScreen.h"

class MastersStore;
class QComboBox;

namespace Kit {
template <typename T>
class RowModel;
}

// The admin's register of staff accounts of every role, with a role filter.
class ManageStaffScreen : public MasterScreen
{
    Q_OBJECT
public:
    explicit ManageStaffScreen(AppContext *ctx, QWidget *parent = nullptr);

    QComboBox *roleFilter() const { return filter; }
    // What the ASSIGNED BRANCH column says of a user.
    QString branchText(const StaffUser &user) const;

protected:
    void fetch() override;
    void rebuild() override;
    void applyColumnWidths(const QList<int> &widths) override;
    void openForm(int row) override;
    void confirmDelete(int row) override;

private:
    QString branchName(const QString &id) const;
    MastersStore *masters;
    Kit::RowModel<StaffUser> *model;
    QComboBox *filter;
    Kit::StatTile *total;
    Kit::StatTile *doctors;
    Kit::StatTile *reception;
    Kit::StatTile *active;
};
