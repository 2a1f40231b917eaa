#pragma once

#include "models/BranchRecord.h"
#include "screens/admin/MasterScreen.h"

#include <optional>

class MastersStore;

namespace Kit {
template <typename T>
class RowModel;
}

// The admin's register of the network's branches.
class ManageBranchesScreen : public MasterScreen
{
    Q_OBJECT
public:
    explicit ManageBranchesScreen(AppContext *ctx, QWidget *parent = nullptr);

    // The line under a branch's name: "Created 5 Mar 2025" from an ISO date (a zoned one by
    // its UTC day), "Created " and the text as it is otherwise, "Created recently" without one.
    static QString createdLine(const std::optional<QString> &createdAt);

protected:
    void fetch() override;
    void rebuild() override;
    void applyColumnWidths(const QList<int> &widths) override;
    void openForm(int row) override;
    void confirmDelete(int row) override;

private:
    MastersStore *masters;
    Kit::RowModel<BranchRecord> *model;
    Kit::StatTile *total;
    Kit::StatTile *active;
    Kit::StatTile *inactive;
};
