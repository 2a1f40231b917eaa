/*
 * Declares the symptom dictionary page: a MasterScreen that overrides its fetch, rebuild, column,
 * form and delete hooks and holds the symptoms store, a row model and two count tiles.
 */
#pragma once

#include "models/Symptom.h"
#include "screens/admin/MasterScreen.h"

class MastersStore;

namespace Kit {
template <typename T>
class RowModel;
}

// The clinic's dictionary of symptom names, which the consultation's symptom search reads.
class ManageSymptomsScreen : public MasterScreen
{
    Q_OBJECT
public:
    explicit ManageSymptomsScreen(AppContext *ctx, QWidget *parent = nullptr);

protected:
    void fetch() override;
    void rebuild() override;
    void applyColumnWidths(const QList<int> &widths) override;
    void openForm(int row) override;
    void confirmDelete(int row) override;

private:
    MastersStore *masters;
    Kit::RowModel<Symptom> *model;
    Kit::StatTile *total;
    Kit::StatTile *inAutocomplete;
};
