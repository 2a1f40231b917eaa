/*
 * Builds and runs the patient edit dialog. The constructor fills the form from a shared Patient
 * record, save() checks the typed values and writes them back into that same record, and open() or
 * edit() place the dialog on the context's overlay host. Checks happen only in save(); the fields
 * themselves just limit length or hint at digits. edit() awaits the overlay's result and, after a
 * save, tells the clinic provider the record changed.
 */
#include "screens/patients/PatientEditDialog.h"

#include "AppContext.h"
#include "kit/Kit.h"
#include "providers/ClinicProvider.h"
#include "toolkit/OverlayHost.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>

namespace {

constexpr int oldestAge = 150;

} // namespace

// Text that does not parse as a whole number, blank text included, falls back to previous instead
// of failing; only a parsed number outside 0 to 150 inclusive is an error. For example " 42 "
// gives 42, "abc" with previous 30 gives 30, and "151" gives nullopt with the range message put in
// why when why is non-null.
std::optional<int> PatientEditDialog::ageFrom(const QString &text, int previous, QString *why)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return previous;
    if (value < 0 || value > oldestAge) {
        if (why)
            *why = QStringLiteral("Enter an age between 0 and %1.").arg(oldestAge);
        return std::nullopt;
    }
    return value;
}

PatientEditDialog::PatientEditDialog(PatientPtr edited, QWidget *parent) : Kit::Card(parent, 24), patient(std::move(edited))
{
    setObjectName(QStringLiteral("patientEditDialog"));
    setSpacing(14);
    // A null record is replaced by a blank Patient so every field below can read from it and
    // save() has somewhere to write.
    if (!patient)
        patient = std::make_shared<Patient>();

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *icon = new Kit::Glyph(QStringLiteral("edit"), QColor::fromRgba(AppTheme::secondary), 22, this);
    head->addWidget(icon);
    head->addWidget(new Kit::Text(QStringLiteral("Edit Patient Details"), AppTheme::dialogTitle, this), 1);
    column()->addLayout(head);

    auto *fields = new QWidget(this);
    fields->setFixedWidth(fieldsWidth);
    auto *v = new QVBoxLayout(fields);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    name = new Kit::FormField(QStringLiteral("Full Name"), QString(), fields);
    name->setObjectName(QStringLiteral("editName"));
    name->setText(patient->name);
    v->addWidget(name);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    age = new Kit::FormField(QStringLiteral("Age"), QString(), fields);
    age->setObjectName(QStringLiteral("editAge"));
    age->setNumeric(true);
    age->setText(QString::number(patient->age));
    row->addWidget(age, 1);
    gender = new QComboBox;
    gender->setObjectName(QStringLiteral("editGender"));
    gender->addItems(genders);
    gender->setPlaceholderText(QStringLiteral("Gender"));
    // A gender not in the list gives index -1, which leaves the box unselected with its
    // placeholder shown; save() then keeps the stored gender.
    gender->setCurrentIndex(int(genders.indexOf(patient->gender)));
    auto *genderField = new Kit::FormField(QStringLiteral("Gender"), gender, fields);
    row->addWidget(genderField, 1);
    v->addLayout(row);

    mobile = new Kit::FormField(QStringLiteral("Mobile Number"), QString(), fields);
    mobile->setObjectName(QStringLiteral("editMobile"));
    mobile->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    mobile->setText(patient->mobile);
    v->addWidget(mobile);

    address = new QPlainTextEdit;
    address->setObjectName(QStringLiteral("editAddress"));
    address->setPlainText(patient->address);
    address->setTabChangesFocus(true);
    // Two text lines plus padding, so the address box keeps a fixed compact height whatever it
    // holds.
    address->setFixedHeight(QFontMetrics(address->font()).lineSpacing() * 2 + 24);
    v->addWidget(new Kit::FormField(QStringLiteral("Address"), address, fields));
    Kit::limitLength(name->lineEdit(), Kit::Limits::name);
    Kit::limitLength(address, Kit::Limits::address);
    column()->addWidget(fields);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    cancel = new Kit::Button(QStringLiteral("Cancel"), Kit::Button::Variant::Text, Kit::Button::ButtonTone::Neutral, this);
    cancel->setObjectName(QStringLiteral("editCancel"));
    buttons->addWidget(cancel);
    saveDetails = new Kit::Button(QStringLiteral("Save Details"), Kit::Button::Variant::Filled, this);
    saveDetails->setObjectName(QStringLiteral("editSave"));
    saveDetails->setDefault(true); // Enter in a field saves
    buttons->addWidget(saveDetails);
    column()->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    connect(saveDetails, &QPushButton::clicked, this, [this] { save(); });
}

bool PatientEditDialog::save()
{
    const QString newName = name->text().trimmed();
    // Spaces and dashes between the digits are how people write numbers, not part of them.
    QString newMobile = mobile->text();
    // For example "98765-43210" becomes "9876543210" and passes the ten-digit check; letters or
    // other symbols stay in and make it fail.
    newMobile.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    // Every check runs before returning, so each bad field shows its own message at once, not only
    // the first one.
    bool ok = true;
    if (newName.isEmpty()) {
        name->setError(QStringLiteral("Enter the patient's name."));
        ok = false;
    }
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    if (!tenDigits.match(newMobile).hasMatch()) {
        mobile->setError(QStringLiteral("Enter a ten-digit mobile number."));
        ok = false;
    }
    QString ageProblem;
    const std::optional<int> newAge = ageFrom(age->text(), patient->age, &ageProblem);
    if (!newAge) {
        age->setError(ageProblem);
        ok = false;
    }
    // Nothing is written unless all three checks pass, so a rejected save leaves the record
    // untouched.
    if (!ok)
        return false;
    patient->name = newName;
    patient->age = *newAge;
    if (gender->currentIndex() >= 0)
        patient->gender = gender->currentText();
    patient->mobile = newMobile;
    patient->address = address->toPlainText().trimmed();
    OverlayHost::closeDialog(this, true);
    return true;
}

PatientEditDialog *PatientEditDialog::open(AppContext *ctx, PatientPtr patient)
{
    if (!ctx || !ctx->overlays())
        return nullptr;
    // The returned task is dropped: the caller gets the dialog to drive directly, and, unlike
    // edit(), the clinic provider is not told about a save.
    auto *dialog = new PatientEditDialog(std::move(patient));
    (void)ctx->overlays()->showDialog<bool>(dialog);
    return dialog;
}

QCoro::Task<bool> PatientEditDialog::edit(AppContext *ctx, PatientPtr patient)
{
    if (!ctx || !ctx->overlays())
        co_return false;
    auto *dialog = new PatientEditDialog(std::move(patient));
    // The context may be destroyed while the dialog is open; the guarded pointer turns that into a
    // skipped notification instead of a call through a dangling pointer.
    QPointer<AppContext> context(ctx);
    auto showing = ctx->overlays()->showDialog<bool>(dialog);
    const std::optional<bool> saved = co_await std::move(showing);
    // The record the clinic state holds was changed in place: the next refresh reads it anew.
    if (saved.value_or(false) && context && context->clinic())
        context->clinic()->noteRecordEdited();
    // An empty result counts as not saved, the same as false.
    co_return saved.value_or(false);
}
