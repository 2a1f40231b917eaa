/*
 * Runs the admin page for the symptom dictionary on MasterScreen's frame. rebuild puts the count
 * of all symptoms into both tiles, filters the rows by name with the shared search, and passes the
 * list state to showList. It runs on construction and whenever MastersStore signals a change. The
 * add/edit dialog holds a single name field whose trimmed text goes to the store's create or
 * update call; delete asks for confirmation and then calls deleteSymptom with the row's id.
 */
#include "screens/admin/ManageSymptomsScreen.h"

#include "kit/FormField.h"
#include "kit/RowList.h"
#include "kit/StatTile.h"
#include "models/DisplayText.h"
#include "providers/MastersStore.h"
#include "screens/admin/MasterDialog.h"

namespace {

// Symptoms without an id are keyed by their name, so two id-less symptoms with the same name share
// a key.
QString symptomKey(const Symptom &s) { return s.id.isEmpty() ? QStringLiteral("~") + s.name : s.id; }

} // namespace

// Weights {40, 25} plus the actions width give the three widths that applyColumnWidths reads as
// w[0]..w[2].
ManageSymptomsScreen::ManageSymptomsScreen(AppContext *ctx, QWidget *parent)
    : MasterScreen(ctx, QStringLiteral("Symptoms Master Directory"),
                   {.headline = QStringLiteral("Symptoms Master Directory"),
                    .subtitle = QStringLiteral("Standardize medical symptoms for autocomplete in doctor consultation notes"),
                    .addLabel = QStringLiteral("Add New Symptom"),
                    .searchHint = QStringLiteral("Search symptom name..."),
                    .minTableWidth = 700,
                    .statWidth = 220,
                    .weights = {40, 25},
                    .actionsWidth = 140},
                   parent),
      masters(ctx->store<MastersStore>())
{
    setObjectName(QStringLiteral("ManageSymptomsScreen"));
    total = addStat(QStringLiteral("Master Symptoms"), QStringLiteral("sick"), Kit::Tone::Primary);
    inAutocomplete = addStat(QStringLiteral("Active in Autocomplete"), QStringLiteral("manage_search"), Kit::Tone::Info);
    model = new Kit::RowModel<Symptom>(symptomKey);
    setModel(model);
    connect(masters, &Store::changed, this, &ManageSymptomsScreen::rebuild);
    // Builds the list state at once; the first read is started by MasterScreen when the page is
    // first shown.
    rebuild();
}

// The task is dropped; the list is redrawn through the store's changed signal.
void ManageSymptomsScreen::fetch()
{
    auto reading = masters->fetchSymptoms();
    Q_UNUSED(reading);
}

void ManageSymptomsScreen::applyColumnWidths(const QList<int> &w)
{
    using Col = Kit::Column<Symptom>;
    model->setColumns({
        Col{QStringLiteral("SYMPTOM NAME"), w[0], 0,
            [](const Symptom &s) {
                return Kit::Cell::plain(s.name.isEmpty() ? QStringLiteral("Unknown Symptom") : DisplayText::cleaned(s.name), AppTheme::strong);
            }},
        Col{QStringLiteral("TIMES PRESCRIBED / RECORDED"), w[1], 0,
            [](const Symptom &s) {
                // Plural for every count, 1 included.
                Kit::Cell c =
                    Kit::Cell::ofPill(Kit::PillFace::ofTone(DisplayText::isolated(s.prescribedCount) + QStringLiteral(" times"), Kit::Tone::Info));
                // Centers both the pill cell and, through the trailing column argument, the column
                // itself.
                c.align = Qt::AlignHCenter | Qt::AlignVCenter;
                return c;
            },
            0, Qt::AlignHCenter | Qt::AlignVCenter},
        Col{QStringLiteral("ACTIONS"), w[2], 0,
            [](const Symptom &s) {
                Kit::Cell c;
                // Both buttons depend on a non-empty id, matching the guards in openForm and
                // confirmDelete.
                c.actions = {{QStringLiteral("edit"), QStringLiteral("Edit"), Kit::Button::Variant::Outlined,
                              Kit::Button::ButtonTone::Primary, {}, !s.id.isEmpty()},
                             {QStringLiteral("delete"), {}, Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Danger,
                              QStringLiteral("delete_outline"), !s.id.isEmpty()}};
                return c;
            }},
    });
}

void ManageSymptomsScreen::rebuild()
{
    const Remote<QList<Symptom>> &symptoms = masters->symptoms();
    const QList<Symptom> &all = symptoms.value();
    // Both tiles show the full count, whatever the search.
    total->setValue(QString::number(all.size()));
    inAutocomplete->setValue(QString::number(all.size()));
    const QString q = query();
    QList<Symptom> shown;
    for (const Symptom &s : all)
        if (matches(q, {s.name}))
            shown << s;
    model->setRows(shown);
    showList({.loading = symptoms.isLoading(),
              .failed = symptoms.isFailed(),
              .hasValue = symptoms.hasValue(),
              .error = symptoms.error(),
              .total = int(all.size()),
              .shown = int(shown.size()),
              .emptyText = QStringLiteral("No symptoms registered in the master dictionary yet."),
              .noMatchText = QStringLiteral("No symptoms matching \"") + DisplayText::isolated(searchText()) + QLatin1Char('"')});
}

void ManageSymptomsScreen::openForm(int row)
{
    const bool editing = row >= 0;
    // A row of -1 means add; stale rows and rows without an id are ignored.
    if (editing && (row >= model->size() || model->at(row).id.isEmpty()))
        return;
    const Symptom symptom = editing ? model->at(row) : Symptom{};
    auto *form = new MasterDialog(MasterDialog::Kind::Form,
                                  editing ? QStringLiteral("Edit Symptom Details") : QStringLiteral("Add New Symptom"),
                                  editing ? QStringLiteral("Save Changes") : QStringLiteral("Add Symptom"));
    auto *name = new Kit::FormField(QStringLiteral("Symptom Name"), QStringLiteral("Enter symptom (e.g. Cough)"));
    name->setObjectName(QStringLiteral("symptomName"));
    name->setText(symptom.name);
    form->addField(name);
    // A name made only of spaces is refused, and the same trimmed text is what gets saved.
    auto check = [name] { return name->text().trimmed().isEmpty() ? QStringLiteral("Please enter a symptom name!") : QString(); };
    MastersStore *store = masters;
    // The id is copied now, but the name is read from the field only when the save runs.
    auto write = [store, editing, id = symptom.id, name] {
        return editing ? store->updateSymptom(id, name->text().trimmed()) : store->createSymptom(name->text().trimmed());
    };
    runForm(form, check, write, editing ? QStringLiteral("Symptom updated!") : QStringLiteral("Symptom added successfully!"),
            QStringLiteral("Failed to save symptom."));
}

void ManageSymptomsScreen::confirmDelete(int row)
{
    if (row < 0 || row >= model->size() || model->at(row).id.isEmpty())
        return;
    const Symptom symptom = model->at(row);
    // A named symptom is quoted in the sentence; an unnamed one reads as "this symptom".
    const QString which =
        symptom.name.isEmpty() ? QStringLiteral("this symptom") : QLatin1Char('"') + DisplayText::isolated(symptom.name) + QLatin1Char('"');
    MastersStore *store = masters;
    runDelete(QStringLiteral("Delete Symptom?"),
              QStringLiteral("Are you sure you want to remove ") + which + QStringLiteral(" from the master dictionary?"),
              [store, id = symptom.id] { return store->deleteSymptom(id); }, QStringLiteral("Symptom removed successfully."),
              QStringLiteral("Failed to delete symptom."));
}
