/*
 * A master screen listing clinic branches. The constructor adds three stat tiles and a row model
 * keyed by branchKey, connects rebuild to the store's changed signal, and rebuilds once. rebuild
 * counts active and inactive branches over the whole list, filters the rows by the search text
 * against name and address, and passes the rows and the load state to showList. applyColumnWidths
 * lays out five columns from the widths it is given. openForm and confirmDelete build their
 * dialogs and hand check and write closures to runForm and runDelete, which call the store. Rows
 * without an id are listed but cannot be edited or deleted.
 */
#include "screens/admin/ManageBranchesScreen.h"

#include "kit/FormField.h"
#include "kit/RowList.h"
#include "kit/StatTile.h"
#include "models/ClinicDefaults.h"
#include "models/DisplayText.h"
#include "models/JsonRead.h"
#include "providers/MastersStore.h"
#include "screens/admin/MasterDialog.h"

#include <QComboBox>
#include <QLocale>

namespace {

// A saved branch is keyed by its id; one without an id is keyed by "~" + name + "|" + address, so
// "North" at "Main St" gets the key "~North|Main St".
QString branchKey(const BranchRecord &b) { return b.id.isEmpty() ? QStringLiteral("~") + b.name + QLatin1Char('|') + b.address : b.id; }

} // namespace

// masters is set in the initialiser list so it already exists when the constructor body connects
// to it and calls rebuild.
ManageBranchesScreen::ManageBranchesScreen(AppContext *ctx, QWidget *parent)
    : MasterScreen(ctx, QStringLiteral("Manage Clinic Branches"),
                   {.headline = QStringLiteral("Clinic Branches"),
                    .subtitle = QStringLiteral("Add, edit, or disable clinic locations across your network"),
                    .addLabel = QStringLiteral("Add New Branch"),
                    .searchHint = QStringLiteral("Search branch by name or address..."),
                    .minTableWidth = 800,
                    .statWidth = 220,
                    .weights = {25, 25, 15, 15},
                    .actionsWidth = 130},
                   parent),
      masters(ctx->store<MastersStore>())
{
    setObjectName(QStringLiteral("ManageBranchesScreen"));
    total = addStat(QStringLiteral("Total Branches"), QStringLiteral("storefront"), Kit::Tone::Primary);
    active = addStat(QStringLiteral("Active Locations"), QStringLiteral("location_on"), Kit::Tone::Success);
    inactive = addStat(QStringLiteral("Inactive / Closed"), QStringLiteral("location_off"), Kit::Tone::Warning);
    model = new Kit::RowModel<BranchRecord>(branchKey);
    setModel(model);
    // Connected before the first rebuild, so no later change of the store is missed; the first
    // rebuild shows whatever state the store already holds, loading included.
    connect(masters, &Store::changed, this, &ManageBranchesScreen::rebuild);
    rebuild();
}

// Gives "Created recently" when there is no value, and "Created " followed by day, abbreviated
// month and four-digit year when the text parses. The month is always in English, whatever the
// system locale. Text that does not parse is shown as written, isolated.
QString ManageBranchesScreen::createdLine(const std::optional<QString> &createdAt)
{
    if (!createdAt)
        return QStringLiteral("Created recently");
    // parseIsoDateTime answers a zoned time in UTC and an unzoned one as written.
    if (const auto when = JsonRead::parseIsoDateTime(*createdAt))
        return QStringLiteral("Created ") + QLocale(QLocale::English).toString(when->date(), QStringLiteral("d MMM yyyy"));
    return QStringLiteral("Created ") + DisplayText::isolated(*createdAt);
}

// The result is discarded and the screen does not wait on it; rebuild reads the store's branches
// whenever the store signals changed.
void ManageBranchesScreen::fetch()
{
    auto reading = masters->fetchBranches();
    Q_UNUSED(reading);
}

// w must hold at least five widths, indexed 0 to 4, one per column.
void ManageBranchesScreen::applyColumnWidths(const QList<int> &w)
{
    using Col = Kit::Column<BranchRecord>;
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    model->setColumns({
        Col{QStringLiteral("BRANCH NAME"), w[0], 0,
            [](const BranchRecord &b) {
                // An empty name falls back to "Clinic Branch"; the creation line goes underneath
                // it as the secondary text.
                Kit::Cell c = Kit::Cell::plain(b.name.isEmpty() ? QStringLiteral("Clinic Branch") : DisplayText::cleaned(b.name), AppTheme::strong);
                c.secondary = createdLine(b.createdAt);
                return c;
            }},
        Col{QStringLiteral("ADDRESS"), w[1], 0,
            [](const BranchRecord &b) { return Kit::Cell::plain(b.address.isEmpty() ? ClinicDefaults::cityAddress() : DisplayText::cleaned(b.address)); }},
        Col{QStringLiteral("TOTAL VISITS"), w[2], 0,
            [centred](const BranchRecord &b) {
                // The visit count is shown as a muted pill, centred in its cell.
                Kit::Cell c = Kit::Cell::ofPill(Kit::PillFace::ofTone(b.visits, Kit::Tone::Muted));
                c.align = centred;
                return c;
            },
            0, centred},
        Col{QStringLiteral("STATUS"), w[3], 0,
            [](const BranchRecord &b) {
                return b.isActive() ? Kit::Cell::ofPill(Kit::PillFace::ofTone(QStringLiteral("Active"), Kit::Tone::Success))
                                    : Kit::Cell::ofPill(Kit::PillFace::ofTone(QStringLiteral("Inactive"), Kit::Tone::Error));
            }},
        Col{QStringLiteral("ACTIONS"), w[4], 0,
            [](const BranchRecord &b) {
                Kit::Cell c;
                // Both actions carry !b.id.isEmpty() as their last field, matching the guards in
                // openForm and confirmDelete that ignore rows without an id.
                c.actions = {{QStringLiteral("edit"), QStringLiteral("Edit"), Kit::Button::Variant::Outlined,
                              Kit::Button::ButtonTone::Primary, {}, !b.id.isEmpty()},
                             {QStringLiteral("delete"), {}, Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Danger,
                              QStringLiteral("delete_outline"), !b.id.isEmpty()}};
                return c;
            }},
    });
}

// The tiles count every branch, not only the matches. With 5 branches, 3 of them active, and a
// search matching 1, the tiles read 5, 3 and 2 while the table holds 1 row.
void ManageBranchesScreen::rebuild()
{
    const Remote<QList<BranchRecord>> &branches = masters->branches();
    const QList<BranchRecord> &all = branches.value();
    int activeCount = 0;
    for (const BranchRecord &b : all)
        activeCount += b.isActive() ? 1 : 0;
    total->setValue(QString::number(all.size()));
    active->setValue(QString::number(activeCount));
    inactive->setValue(QString::number(all.size() - activeCount));

    // matches receives the name and the address, so a search hits on either field.
    const QString q = query();
    QList<BranchRecord> shown;
    for (const BranchRecord &b : all)
        if (matches(q, {b.name, b.address}))
            shown << b;
    model->setRows(shown);
    // showList chooses between the loading state, the error, the empty message (total 0) and the
    // no-match message (shown 0) from these values.
    showList({.loading = branches.isLoading(),
              .failed = branches.isFailed(),
              .hasValue = branches.hasValue(),
              .error = branches.error(),
              .total = int(all.size()),
              .shown = int(shown.size()),
              .emptyText = QStringLiteral("No branches registered yet. Add your first branch!"),
              .noMatchText = QStringLiteral("No branches matching \"") + DisplayText::isolated(searchText()) + QLatin1Char('"')});
}

void ManageBranchesScreen::openForm(int row)
{
    const bool editing = row >= 0;
    // row -1 means adding; a row past the model's end or a row without an id is ignored.
    if (editing && (row >= model->size() || model->at(row).id.isEmpty()))
        return;
    // Copied by value, so the dialog keeps its data even if the model's rows are replaced while it
    // is open.
    const BranchRecord branch = editing ? model->at(row) : BranchRecord{};
    auto *form = new MasterDialog(MasterDialog::Kind::Form,
                                  editing ? QStringLiteral("Edit Branch Settings") : QStringLiteral("Add New Branch"),
                                  editing ? QStringLiteral("Save Changes") : QStringLiteral("Create Branch"));
    auto *name = new Kit::FormField(QStringLiteral("Branch Name"), QStringLiteral("Enter branch name"));
    name->setObjectName(QStringLiteral("branchName"));
    name->setText(branch.name);
    auto *address = new Kit::FormField(QStringLiteral("Address"), QStringLiteral("Enter address / location"));
    address->setObjectName(QStringLiteral("branchAddress"));
    // An edit shows the address the branch has, none included: nothing made up is saved.
    address->setText(editing ? branch.address : QStringLiteral("Central Clinic"));
    auto *status = new QComboBox;
    status->setObjectName(QStringLiteral("branchStatus"));
    status->setFocusPolicy(Qt::StrongFocus);
    status->addItems({QStringLiteral("Active"), QStringLiteral("Inactive")});
    // Index 1 ("Inactive") is selected only when editing an inactive branch; new branches start as
    // Active.
    status->setCurrentIndex(editing && !branch.isActive() ? 1 : 0);
    form->addField(name);
    form->addField(address);
    form->addField(new Kit::FormField(QStringLiteral("Status"), status));

    // Returns an empty string when the form is valid and a message otherwise; because of trim, a
    // field with only spaces counts as empty.
    auto check = [name, address] {
        if (name->text().trimmed().isEmpty() || address->text().trimmed().isEmpty())
            return QStringLiteral("Please fill all details!");
        return QString();
    };
    // The lambda captures the store pointer and a copy of the id, not the screen, and returns
    // whatever the store's create or update call returns for runForm.
    MastersStore *store = masters;
    auto write = [store, editing, id = branch.id, name, address, status] {
        if (!editing)
            return store->createBranch(name->text().trimmed(), address->text().trimmed(), status->currentText());
        return store->updateBranch(id, name->text().trimmed(), address->text().trimmed(), status->currentText());
    };
    runForm(form, check, write, editing ? QStringLiteral("Branch settings updated!") : QStringLiteral("Branch added successfully!"),
            QStringLiteral("Failed to save branch settings."));
}

void ManageBranchesScreen::confirmDelete(int row)
{
    // The same guard as in openForm: nothing happens for an out-of-range row or a row without an
    // id.
    if (row < 0 || row >= model->size() || model->at(row).id.isEmpty())
        return;
    const BranchRecord branch = model->at(row);
    // An empty name becomes "this branch" in the question; any other name is isolated before it is
    // placed in the sentence.
    const QString which = branch.name.isEmpty() ? QStringLiteral("this branch") : DisplayText::isolated(branch.name);
    MastersStore *store = masters;
    runDelete(QStringLiteral("Delete Branch?"),
              QStringLiteral("Are you sure you want to delete ") + which + QStringLiteral(" from the active clinic network?"),
              [store, id = branch.id] { return store->deleteBranch(id); }, QStringLiteral("Branch has been deleted."),
              QStringLiteral("Failed to delete branch."));
}
