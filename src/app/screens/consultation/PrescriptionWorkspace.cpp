/*
 * Builds the consultation's prescription card and the two dialogs that add entries to it. The
 * constructor stacks a heading strip, then the symptom, medicine, remedy and notes sections and
 * the summary, each builder appending to the card's column. Medicines and remedies live in
 * medicineLines and remedyLines, each entry tagged with a serial from the one nextSerial counter.
 * Every add or remove edits that list and then pushes it whole into the table's row model,
 * switching the section's stack between the empty-line text and the table and, for medicines,
 * recomputing the totals. The add dialogs are shown through the overlay host from coroutines that
 * add the result only if the workspace still exists.
 */
#include "screens/consultation/PrescriptionWorkspace.h"

#include "AppContext.h"
#include "kit/Controls.h"
#include "kit/FormField.h"
#include "screens/consultation/CaseRecordCard.h"
#include "kit/Text.h"
#include "toolkit/OverlayHost.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Consultation;

namespace {

// The action key that deleteCell gives each row's delete icon; both actionClicked handlers compare
// the reported key with it before removing anything.
const QString deleteKey = QStringLiteral("delete");
// The dialogs' width where the window has room; narrower windows get narrower dialogs.
constexpr int dialogWidth = 420;

// Backs the instructions and dietary advice boxes: the given text is preset, so the box opens
// already filled (with defaultNotes or defaultAdvice), and the hint only shows once the user
// clears it.
QPlainTextEdit *twoLineInput(const QString &text, const QString &hint, QWidget *parent)
{
    // LinesBox is created with the caller's parent, so the caller's widget tree owns and deletes
    // it.
    auto *edit = new LinesBox(2, true, parent);
    edit->setProperty("dense", true);
    edit->setPlaceholderText(hint);
    edit->setPlainText(text);
    return edit;
}

// The row's delete icon.
Kit::Cell deleteCell()
{
    // A single danger-toned text button with the delete icon; its key is what the table reports
    // through actionClicked when it is pressed.
    Kit::RowAction a;
    a.key = deleteKey;
    a.variant = Kit::Button::Variant::Text;
    a.tone = Kit::Button::ButtonTone::Danger;
    a.icon = QStringLiteral("delete");
    Kit::Cell c;
    c.actions = {a};
    return c;
}

Kit::Cell semiBold(const QString &text)
{
    // Used for the name column of both tables, so medicine and remedy names stand out from the
    // other cells.
    Kit::Cell c = Kit::Cell::plain(text, AppTheme::labelStrong);
    return c;
}

Kit::Button *addButton(const QString &label, Kit::Button::Variant variant, QWidget *parent)
{
    auto *b = new Kit::Button(label, variant, parent);
    b->setIconName(QStringLiteral("add"));
    return b;
}

QWidget *dialogHeading(const QString &icon, const QString &title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // A 22 px icon in the theme's primary colour, then the title, which takes all the remaining
    // width (stretch 1).
    auto *glyph = new Kit::Glyph(icon, QColor::fromRgba(AppTheme::primary), 22, row);
    layout->addWidget(glyph);
    layout->addWidget(new Kit::Text(title, AppTheme::dialogTitle, row), 1);
    return row;
}

// Cancel and Add at the dialog's foot; Add is the default.
QHBoxLayout *dialogActions(QWidget *dialog, std::function<void()> add)
{
    // The leading stretch pushes both buttons to the right edge of the dialog.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new Kit::Button(QStringLiteral("Cancel"), Kit::Button::Variant::Text, dialog);
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    // Cancel closes the dialog without passing any value.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { OverlayHost::closeDialog(dialog); });
    auto *ok = new Kit::Button(QStringLiteral("Add"), Kit::Button::Variant::Filled, dialog);
    ok->setObjectName(QStringLiteral("dialogAdd"));
    ok->setDefault(true);
    // Add only runs the given callback; the dialog's own accept() decides whether it closes, so a
    // refused entry keeps it open.
    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(add));
    row->addWidget(cancel);
    row->addWidget(ok);
    return row;
}

} // namespace

void showAllRows(Kit::RowList *list)
{
    // A cap of 1 << 20 (1,048,576 px) is in practice no cap, so the list grows to the height of
    // all its rows.
    list->setMaxVisibleHeight(1 << 20);
    // With both scroll bars off, a row that is too wide is cut rather than scrolled.
    list->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

PrescriptionWorkspace::PrescriptionWorkspace(AppContext *context, QWidget *parent) : Kit::Card(parent), ctx(context)
{
    setObjectName(QStringLiteral("prescriptionWorkspace"));
    column()->setSpacing(12);

    // A 10 px-padded inset card that holds only the centred workspace heading.
    auto *strip = new Kit::Card(this, 10);
    strip->setLook(Kit::Card::Look::Inset);
    auto *heading = new Kit::Text(QStringLiteral("PRESCRIPTION WORKSPACE"), AppTheme::cardTitle, Kit::Tone::Primary, strip);
    heading->setAlignment(Qt::AlignHCenter);
    strip->column()->addWidget(heading);
    column()->addWidget(strip);

    // The builders run in display order because each appends to column(); showMedicines and
    // showRemedies come last because they need the models, stacks and totals labels that the
    // builders create.
    buildSymptoms();
    buildMedicines();
    buildRemedies();
    buildNotes();
    column()->addWidget(buildSummary());
    showMedicines();
    showRemedies();
}

void PrescriptionWorkspace::addHeading(const QString &text)
{
    column()->addWidget(new Kit::Text(text, AppTheme::labelStrong, this));
}

QStackedWidget *PrescriptionWorkspace::tableOrNone(Kit::RowList *table, const QString &none)
{
    // Page 0 is the empty-line text and page 1 is the table; showMedicines and showRemedies pick
    // the page by whether their list is empty.
    auto *stack = new QStackedWidget(this);
    stack->addWidget(Kit::Text::emptyLine(none, stack, 40));
    // Rows are display-only; removal goes through the delete action, not through selection.
    table->setSelectable(false);
    table->setRowHeight(40);
    showAllRows(table);
    // The table is created without a parent, and adding it to the stack reparents it under the
    // workspace.
    stack->addWidget(table);
    column()->addWidget(stack);
    return stack;
}

Kit::Button *PrescriptionWorkspace::addListButton(const QString &label, const QString &name)
{
    // An outlined button with the add icon, left-aligned under its table so it does not stretch to
    // the full width.
    auto *button = addButton(label, Kit::Button::Variant::Outlined, this);
    button->setObjectName(name);
    column()->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

void PrescriptionWorkspace::buildSymptoms()
{
    addHeading(QStringLiteral("📝 Symptoms"));
    // Shows the symptom list as one line of text; addSymptomFromEntry rewrites it after each
    // accepted symptom.
    auto *loggedField = new Kit::FormField(QStringLiteral("Currently Logged Symptoms"), QString(), this);
    logged = loggedField->lineEdit();
    logged->setObjectName(QStringLiteral("loggedSymptoms"));
    column()->addWidget(loggedField);
    auto *entryRow = new QHBoxLayout;
    entryRow->setSpacing(8);
    auto *entryField = new Kit::FormField(QString(), QStringLiteral("Type to search symptoms..."), this);
    symptomEntry = entryField->lineEdit();
    symptomEntry->setObjectName(QStringLiteral("symptomEntry"));
    // Return in the entry and the Add button both go to the same handler, so the two ways of
    // adding behave the same.
    connect(symptomEntry, &QLineEdit::returnPressed, this, &PrescriptionWorkspace::addSymptomFromEntry);
    entryRow->addWidget(entryField, 1);
    auto *addSymptomButton = addButton(QStringLiteral("Add"), Kit::Button::Variant::Outlined, this);
    addSymptomButton->setObjectName(QStringLiteral("addSymptom"));
    connect(addSymptomButton, &QPushButton::clicked, this, &PrescriptionWorkspace::addSymptomFromEntry);
    entryRow->addWidget(addSymptomButton, 0, Qt::AlignTop);
    column()->addLayout(entryRow);
}

void PrescriptionWorkspace::buildMedicines()
{
    addHeading(QStringLiteral("🔗 Prescriptions (Medicines)"));
    medicineList = new Kit::RowList(Kit::RowList::Mode::Table);
    medicineList->setObjectName(QStringLiteral("medicineTable"));
    // Each row is keyed by its serial as text, so two lines with the same medicine and dose still
    // stay distinct rows.
    medicineModel = new Kit::RowModel<WorkspaceMedicine>(
        [](const WorkspaceMedicine &m) { return QString::number(m.serial); }, medicineList);
    medicineModel->setColumns({
        {QStringLiteral("MEDICINE"), 0, 22, [](const WorkspaceMedicine &m) { return semiBold(m.line.name); }},
        // Narrow, the columns keep room for their headings and figures; the name gives way first.
        {QStringLiteral("DOSAGE"), 68, 12, [](const WorkspaceMedicine &m) { return Kit::Cell::plain(m.line.dose); }},
        {QStringLiteral("DAYS"), 54, 8,
         [](const WorkspaceMedicine &m) { return Kit::Cell::plain(lineDaysText(m.line.days)); }},
        {QStringLiteral("PRICE"), 64, 8,
         [](const WorkspaceMedicine &m) { return Kit::Cell::plain(linePriceText(m.line.price)); }},
        {QString(), 44, 0, [](const WorkspaceMedicine &) { return deleteCell(); }},
    });
    medicineList->setModel(medicineModel);
    // The row index is checked against the model's size before it is read; it is the row's serial,
    // not its index, that goes to removeMedicine.
    connect(medicineList, &Kit::RowList::actionClicked, this, [this](int row, const QString &key) {
        if (key == deleteKey && row >= 0 && row < medicineModel->size())
            removeMedicine(medicineModel->at(row).serial);
    });
    // The empty line shows at first because medicineLines starts empty and showMedicines runs at
    // the end of the constructor.
    medicineStack = tableOrNone(medicineList, QStringLiteral("No medicines prescribed yet."));
    connect(addListButton(QStringLiteral("Add Medicine"), QStringLiteral("addMedicine")), &QPushButton::clicked, this,
            [this] { openMedicineDialog(); });
}

void PrescriptionWorkspace::buildRemedies()
{
    addHeading(QStringLiteral("🛡️ Remedies (Doctor Private)"));
    remedyList = new Kit::RowList(Kit::RowList::Mode::Table);
    remedyList->setObjectName(QStringLiteral("remedyTable"));
    // Keyed by serial for the same reason as the medicine table; serials come from the same
    // counter, so a remedy never shares one with a medicine.
    remedyModel = new Kit::RowModel<WorkspaceRemedy>([](const WorkspaceRemedy &r) { return QString::number(r.serial); },
                                                     remedyList);
    remedyModel->setColumns({
        {QStringLiteral("REMEDY NAME"), 0, 15, [](const WorkspaceRemedy &r) { return semiBold(r.remedy.name); }},
        {QStringLiteral("REMARKS"), 0, 20, [](const WorkspaceRemedy &r) { return Kit::Cell::plain(r.remedy.remarks); }},
        {QString(), 44, 0, [](const WorkspaceRemedy &) { return deleteCell(); }},
    });
    remedyList->setModel(remedyModel);
    connect(remedyList, &Kit::RowList::actionClicked, this, [this](int row, const QString &key) {
        // The same bounds check as for medicines before the row is looked up.
        if (key == deleteKey && row >= 0 && row < remedyModel->size())
            removeRemedy(remedyModel->at(row).serial);
    });
    remedyStack = tableOrNone(remedyList, QStringLiteral("No remedies added."));
    connect(addListButton(QStringLiteral("Add Remedy"), QStringLiteral("addRemedy")), &QPushButton::clicked, this,
            [this] { openRemedyDialog(); });
}

void PrescriptionWorkspace::buildNotes()
{
    addHeading(QStringLiteral("ℹ️ Instructions for Patient"));
    // Opens prefilled with defaultNotes; notes() later reads back whatever text the box then
    // holds.
    instructions = twoLineInput(defaultNotes, QStringLiteral("Take medicine 30 minutes before food..."), this);
    instructions->setObjectName(QStringLiteral("instructions"));
    column()->addWidget(instructions);
    addHeading(QStringLiteral("🥗 Dietary Advice / Notes"));
    // Opens prefilled with defaultAdvice, and advice() reads it back the same way.
    dietary = twoLineInput(defaultAdvice, QStringLiteral("Avoid sour food, raw onion..."), this);
    dietary->setObjectName(QStringLiteral("dietaryAdvice"));
    column()->addWidget(dietary);
}

// The totals and the submission.
QWidget *PrescriptionWorkspace::buildSummary()
{
    // A 14 px-padded inset card: days on one row, amount on the next, and the large submit button
    // under them.
    auto *summary = new Kit::Card(this, 14);
    summary->setLook(Kit::Card::Look::Inset);
    summary->setObjectName(QStringLiteral("summaryBox"));
    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(new Kit::Text(QStringLiteral("Total Days:"), AppTheme::label, summary));
    daysRow->addStretch(1);
    // Left empty here; showMedicines fills it, and it changes only when the medicine list changes.
    daysValue = new Kit::Text(QString(), AppTheme::labelStrong, summary);
    daysValue->setObjectName(QStringLiteral("totalDays"));
    daysRow->addWidget(daysValue);
    summary->column()->addLayout(daysRow);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new Kit::Text(QStringLiteral("Total Amount:"), AppTheme::label, summary), 0, Qt::AlignVCenter);
    amountRow->addStretch(1);
    // The amount uses the figure style in the success tone; it is set in the same way by
    // showMedicines.
    amountValue = new Kit::Text(QString(), AppTheme::figure, Kit::Tone::Success, summary);
    amountValue->setObjectName(QStringLiteral("totalAmount"));
    amountRow->addWidget(amountValue);
    summary->column()->addLayout(amountRow);
    submit = new Kit::Button(QStringLiteral("Submit Prescription"), Kit::Button::Variant::Filled, summary);
    submit->setObjectName(QStringLiteral("submitPrescription"));
    submit->setSize(Kit::Button::Size::Large);
    summary->column()->addWidget(submit);
    return summary;
}

QList<PrescribedMedicine> PrescriptionWorkspace::medicines() const
{
    // Copies only the prescription lines and drops the serials, keeping the table's order.
    QList<PrescribedMedicine> out;
    for (const WorkspaceMedicine &m : medicineLines)
        out.append(m.line);
    return out;
}

QList<Remedy> PrescriptionWorkspace::remedies() const
{
    QList<Remedy> out;
    for (const WorkspaceRemedy &r : remedyLines)
        out.append(r.remedy);
    return out;
}

QString PrescriptionWorkspace::notes() const { return instructions->toPlainText(); }

QString PrescriptionWorkspace::advice() const { return dietary->toPlainText(); }

void PrescriptionWorkspace::addSymptomFromEntry()
{
    // When addSymptom turns the entry down, the entry keeps its text and the logged field is left
    // unchanged.
    if (!addSymptom(symptomList, symptomEntry->text()))
        return;
    // The logged field is rebuilt from the whole list each time, not appended to.
    logged->setText(loggedSymptomsText(symptomList));
    symptomEntry->clear();
}

void PrescriptionWorkspace::addMedicine(const PrescribedMedicine &line)
{
    // The serial is taken and then incremented, and medicines and remedies share the counter: from
    // 1, a medicine gets 1, then a remedy 2, then the next medicine 3.
    medicineLines.append({nextSerial++, line});
    showMedicines();
}

void PrescriptionWorkspace::addRemedy(const Remedy &remedy)
{
    remedyLines.append({nextSerial++, remedy});
    showRemedies();
}

void PrescriptionWorkspace::removeMedicine(quint64 serial)
{
    // Serials are unique, so at most one entry matches; an unknown serial removes nothing but the
    // tables and totals are still refreshed.
    medicineLines.removeIf([serial](const WorkspaceMedicine &m) { return m.serial == serial; });
    showMedicines();
}

void PrescriptionWorkspace::removeRemedy(quint64 serial)
{
    remedyLines.removeIf([serial](const WorkspaceRemedy &r) { return r.serial == serial; });
    showRemedies();
}

void PrescriptionWorkspace::setSubmitAction(Kit::Button::Action action)
{
    submit->setAction(std::move(action));
}

void PrescriptionWorkspace::showMedicines()
{
    // The model gets the whole list each time, so row order always follows medicineLines.
    medicineModel->setRows(medicineLines);
    medicineStack->setCurrentIndex(medicineLines.isEmpty() ? 0 : 1);
    // Totals are recomputed from every line: with no lines, the labels show the texts that
    // totalDaysText and totalAmountText give for the empty list's totals.
    const QList<PrescribedMedicine> lines = medicines();
    daysValue->setText(totalDaysText(totalDays(lines)));
    amountValue->setText(totalAmountText(totalAmount(lines)));
    // Switching between the empty line and the table changes the stack's height, so the layout is
    // asked to measure it again.
    medicineStack->updateGeometry();
}

void PrescriptionWorkspace::showRemedies()
{
    remedyModel->setRows(remedyLines);
    remedyStack->setCurrentIndex(remedyLines.isEmpty() ? 0 : 1);
    // As for medicines; there are no totals to update for remedies.
    remedyStack->updateGeometry();
}

QCoro::Task<> PrescriptionWorkspace::openMedicineDialog()
{
    // With no context or no overlay host, no dialog opens and nothing is added.
    if (!ctx || !ctx->overlays())
        co_return;
    // Once suspended at the co_await, the workspace may be destroyed; after the await, only this
    // guarded pointer is used, never this.
    QPointer<PrescriptionWorkspace> self(this);
    auto task = ctx->overlays()->showDialog<PrescribedMedicine>(new MedicineDialog);
    // An empty result means the dialog gave back no line, and nothing is added.
    const std::optional<PrescribedMedicine> line = co_await std::move(task);
    if (self && line)
        self->addMedicine(*line);
}

QCoro::Task<> PrescriptionWorkspace::openRemedyDialog()
{
    if (!ctx || !ctx->overlays())
        co_return;
    QPointer<PrescriptionWorkspace> self(this);
    auto task = ctx->overlays()->showDialog<Remedy>(new RemedyDialog);
    const std::optional<Remedy> remedy = co_await std::move(task);
    if (self && remedy)
        self->addRemedy(*remedy);
}

// ---- The dialogs ----

MedicineDialog::MedicineDialog(QWidget *parent) : Kit::Card(parent, 20)
{
    setObjectName(QStringLiteral("medicineDialog"));
    // Together with sizeHint: the dialog asks for 420 px but can be given less.
    setMaximumWidth(dialogWidth);
    QVBoxLayout *column = this->column();
    column->setSpacing(12);
    column->addWidget(dialogHeading(QStringLiteral("medication"), QStringLiteral("Add Prescribed Medicine"), this));
    name = new Kit::FormField(QStringLiteral("Medicine Name"), QString(), this);
    potency = new Kit::FormField(QStringLiteral("Potency (e.g. 200 CH)"), QString(), this);
    // Potency, dosage, days and price start at their defaults, so in the usual case only the name
    // needs typing.
    potency->setText(defaultPotency);
    dosage = new Kit::FormField(QStringLiteral("Dosage Instructions"), QString(), this);
    dosage->setText(defaultDosage);
    days = new Kit::FormField(QStringLiteral("Days"), QString(), this);
    days->setText(QString::number(defaultDays));
    // Days and price are marked numeric, and readMedicine still checks them when the user presses
    // Add.
    days->setNumeric(true);
    price = new Kit::FormField(QStringLiteral("Price/Day"), QString(), this);
    price->setText(QString::number(defaultPrice));
    price->setNumeric(true);
    column->addWidget(name);
    column->addWidget(potency);
    column->addWidget(dosage);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(days, 1, Qt::AlignTop);
    pair->addWidget(price, 1, Qt::AlignTop);
    column->addLayout(pair);
    column->addLayout(dialogActions(this, [this] { accept(); }));
    // Runs after the fields exist; each inner line edit is named "medicine_" plus the same key
    // that field() accepts, so for example "days" names medicine_days.
    const std::pair<Kit::FormField *, const char *> named[] = {
        {name, "name"}, {potency, "potency"}, {dosage, "dosage"}, {days, "days"}, {price, "price"}};
    for (const auto &[f, id] : named)
        f->lineEdit()->setObjectName(QStringLiteral("medicine_") + QLatin1String(id));
}

QSize MedicineDialog::sizeHint() const
{
    // The width is always 420 px; the height is whatever the card needs for its contents.
    return QSize(dialogWidth, Kit::Card::sizeHint().height());
}

Kit::FormField *MedicineDialog::field(const QString &which) const
{
    // Any name other than the five listed returns nullptr.
    if (which == QLatin1String("name"))
        return name;
    if (which == QLatin1String("potency"))
        return potency;
    if (which == QLatin1String("dosage"))
        return dosage;
    if (which == QLatin1String("days"))
        return days;
    if (which == QLatin1String("price"))
        return price;
    return nullptr;
}

void MedicineDialog::accept()
{
    // readMedicine gets the five raw texts in this order and returns either a finished line or the
    // field it refused, together with a message.
    const MedicineOutcome out = readMedicine({name->text(), potency->text(), dosage->text(), days->text(), price->text()});
    if (out.line) {
        // On success, the dialog closes with the line as its value, which openMedicineDialog then
        // adds.
        OverlayHost::closeDialog(this, *out.line);
        return;
    }
    // Only a refused Days or Price puts the message on that field; a refusal of any other field
    // only keeps the dialog open.
    if (out.refused == MedicineOutcome::Field::Days)
        days->setError(out.refusal);
    else if (out.refused == MedicineOutcome::Field::Price)
        price->setError(out.refusal);
}

RemedyDialog::RemedyDialog(QWidget *parent) : Kit::Card(parent, 20)
{
    setObjectName(QStringLiteral("remedyDialog"));
    setMaximumWidth(dialogWidth);
    QVBoxLayout *column = this->column();
    column->setSpacing(12);
    column->addWidget(dialogHeading(QStringLiteral("shield"), QStringLiteral("Add Private Remedy"), this));
    name = new Kit::FormField(QStringLiteral("Remedy Name (e.g. Sulphur 200)"), QString(), this);
    // The same naming scheme as the medicine dialog: "remedy_" plus the key that field() accepts.
    name->lineEdit()->setObjectName(QStringLiteral("remedy_name"));
    remarks = new Kit::FormField(QStringLiteral("Remarks / Directions"), QString(), this);
    remarks->lineEdit()->setObjectName(QStringLiteral("remedy_remarks"));
    column->addWidget(name);
    column->addWidget(remarks);
    column->addLayout(dialogActions(this, [this] { accept(); }));
}

QSize RemedyDialog::sizeHint() const
{
    return QSize(dialogWidth, Kit::Card::sizeHint().height());
}

Kit::FormField *RemedyDialog::field(const QString &which) const
{
    // Any name other than "name" or "remarks" returns nullptr.
    if (which == QLatin1String("name"))
        return name;
    if (which == QLatin1String("remarks"))
        return remarks;
    return nullptr;
}

void RemedyDialog::accept()
{
    // With no remedy from readRemedy, the dialog simply stays open and shows no message.
    if (const std::optional<Remedy> remedy = readRemedy(name->text(), remarks->text()))
        OverlayHost::closeDialog(this, *remedy);
}
