// The reception dashboard's "Quick Patient Search" card: the search, its results, the
// selected patient and the registration form.

#include "screens/home/ReceptionDashboard.h"

#include "AppContext.h"
#include "kit/Kit.h"
#include "models/DisplayText.h"
#include "providers/ClinicProvider.h"
#include "screens/shared/PatientsListDialog.h"
#include "theme/AppTheme.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/OverlayHost.h"
#include "theme/ScreenTheme.h"
#include "screens/shared/ScreenLog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// The order here is the drop-down's order, and each item's data equals its text, so
// findData(gender) finds the entry for a stored gender.
const QStringList genders{QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Other")};

// The dense field of the form, under its small grey label.
QLineEdit *formField(QVBoxLayout *into, QWidget *parent, const QString &label, const QString &hint, const QString &name,
                     bool isNumber = false)
{
    // The FormField is owned by parent and placed in the layout; only its line edit is returned,
    // since that is all the callers read and clear.
    auto *field = new Kit::FormField(label, hint, parent);
    field->setNumeric(isNumber);
    field->lineEdit()->setObjectName(name);
    into->addWidget(field);
    return field->lineEdit();
}
} // namespace

void ReceptionDashboardView::buildQuickSearchCard()
{
    searchCard = new Kit::Card(board);
    searchCard->setObjectName(QStringLiteral("searchCard"));
    searchCard->setRadius(14);
    QVBoxLayout *column = searchCard->column();
    column->addWidget(new Kit::Text(QStringLiteral("Quick Patient Search"), AppTheme::cardTitle, searchCard));
    column->addWidget(buildSearchLine());
    column->addWidget(buildResultsPanel());
    column->addWidget(buildNotFoundNotice());
    column->addWidget(buildSelectedPanel());
    // The form widget has to exist before buildRegisterForm, because every field and label in the
    // form is parented to it.
    registerForm = new QWidget(searchCard);
    registerForm->setObjectName(QStringLiteral("registerForm"));
    auto *formColumn = new QVBoxLayout(registerForm);
    formColumn->setContentsMargins(0, 0, 0, 0);
    buildRegisterForm(formColumn);
    column->addWidget(registerForm);
}

// The search line: icon, field and the button at its right end.
QWidget *ReceptionDashboardView::buildSearchLine()
{
    auto *line = new Kit::Card(searchCard);
    line->setObjectName(QStringLiteral("searchLine"));
    line->setRadius(10);
    auto *lineRow = new QHBoxLayout;
    line->setPadding(0);
    line->column()->setContentsMargins(10, 4, 4, 4);
    lineRow->setSpacing(6);
    lineRow->addWidget(new Kit::Glyph(QStringLiteral("search"), QColor::fromRgba(AppTheme::textMuted), 20, line));
    searchField = new QLineEdit(line);
    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setProperty("bare", true);
    searchField->setPlaceholderText(QStringLiteral("Search by Mobile Number..."));
    searchField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    lineRow->addWidget(searchField, 1);
    searchButton = new Kit::Button(QStringLiteral("Search"), Kit::Button::Variant::Filled, line);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setMinimumWidth(86);
    lineRow->addWidget(searchButton);
    line->column()->addLayout(lineRow);
    // The returned task is not awaited. A second press while a search runs is ignored by the busy
    // check at the start of search.
    connect(searchButton, &QPushButton::clicked, this, [this] { search(); });
    // Enter in the field starts the same search as the button.
    connect(searchField, &QLineEdit::returnPressed, this, [this] { search(); });
    return line;
}

// Results of the last search.
QWidget *ReceptionDashboardView::buildResultsPanel()
{
    resultsPanel = new QWidget(searchCard);
    resultsPanel->setObjectName(QStringLiteral("resultsPanel"));
    auto *resultsColumn = new QVBoxLayout(resultsPanel);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(8);
    resultsColumn->addWidget(new Kit::Text(QStringLiteral("Existing Patient(s) Found:"), AppTheme::labelStrong, resultsPanel));
    resultRowsColumn = new QVBoxLayout;
    resultRowsColumn->setSpacing(8);
    resultsColumn->addLayout(resultRowsColumn);
    auto *registerNew = new Kit::Button(QStringLiteral("Register New Patient with this Mobile"), Kit::Button::Variant::Outlined,
                                        resultsPanel);
    registerNew->setObjectName(QStringLiteral("registerNewButton"));
    registerNew->setIconName(QStringLiteral("person_add"));
    resultsColumn->addWidget(registerNew);
    // Registering from the results panel drops any selection and clears the form, filling the
    // mobile number from the last search when it has ten digits.
    connect(registerNew, &QPushButton::clicked, this, &ReceptionDashboardView::openRegisterForm);
    return resultsPanel;
}

// Nobody found.
QWidget *ReceptionDashboardView::buildNotFoundNotice()
{
    notFoundNotice = new Kit::Card(searchCard, 0);
    notFoundNotice->setObjectName(QStringLiteral("notFoundNotice"));
    notFoundNotice->setColors(QColor::fromRgba(ScreenTheme::Reception::notFoundTint),
                              QColor::fromRgba(ScreenTheme::Reception::notFoundBorder));
    notFoundNotice->setRadius(8);
    notFoundNotice->setPadding(10, 8);
    auto *noticeRow = new QHBoxLayout;
    noticeRow->setSpacing(8);
    noticeRow->addWidget(new Kit::Glyph(QStringLiteral("warning_amber"), QColor::fromRgba(ScreenTheme::Reception::notFoundIcon),
                                        20, notFoundNotice),
                         0, Qt::AlignTop);
    // This notice shows only when a search answered with nobody. That same answer opens the
    // registration form below it.
    auto *noticeText = new Kit::Text(QStringLiteral("No patient found with this mobile number. Registering as a new patient..."),
                                     AppTheme::smallStrong, notFoundNotice);
    noticeText->setColor(QColor::fromRgba(ScreenTheme::Reception::notFoundText));
    noticeText->setWordWrap(true);
    noticeRow->addWidget(noticeText, 1);
    notFoundNotice->column()->addLayout(noticeRow);
    return notFoundNotice;
}

// The patient picked for booking: name, UHID, address, and the way back to the search.
QWidget *ReceptionDashboardView::buildSelectedPanel()
{
    selectedPanel = new Kit::Card(searchCard, 0);
    selectedPanel->setObjectName(QStringLiteral("selectedPanel"));
    selectedPanel->setColors(QColor::fromRgba(ScreenTheme::Reception::selectedTint),
                             QColor::fromRgba(ScreenTheme::Reception::selectedBorder));
    selectedPanel->setRadius(10);
    selectedPanel->column()->setContentsMargins(12, 10, 12, 6);
    selectedPanel->setSpacing(6);
    QVBoxLayout *panelColumn = selectedPanel->column();
    auto *panelHead = new QHBoxLayout;
    panelHead->setSpacing(6);
    panelHead->addWidget(new Kit::Glyph(QStringLiteral("check_circle"), QColor::fromRgba(AppTheme::primary), 18, selectedPanel));
    auto *panelTitle = new Kit::Text(QStringLiteral("Selected Patient"), AppTheme::labelStrong, selectedPanel);
    panelTitle->setColor(QColor::fromRgba(ScreenTheme::Reception::selectedTitle));
    panelHead->addWidget(panelTitle);
    panelHead->addStretch(1);
    panelHead->addWidget(new Kit::Pill({QStringLiteral("Selected"), Qt::white, QColor::fromRgba(AppTheme::primary)}, selectedPanel));
    panelColumn->addLayout(panelHead);
    selectedLine = new Kit::Text(QString(), AppTheme::strong, selectedPanel);
    selectedLine->setObjectName(QStringLiteral("selectedLine"));
    selectedLine->setWordWrap(true);
    panelColumn->addWidget(selectedLine);
    selectedUhid = new Kit::Text(QString(), AppTheme::smallBody, selectedPanel);
    selectedUhid->setObjectName(QStringLiteral("selectedUhid"));
    selectedUhid->setWeight(500);
    selectedUhid->setWordWrap(true);
    panelColumn->addWidget(selectedUhid);
    // The address sits in its own row widget, so the pin and the text hide together when the
    // patient has no address.
    selectedAddressRow = new QWidget(selectedPanel);
    auto *addressRow = new QHBoxLayout(selectedAddressRow);
    addressRow->setContentsMargins(0, 0, 0, 0);
    addressRow->setSpacing(4);
    addressRow->addWidget(new Kit::Glyph(QStringLiteral("location_on"), QColor::fromRgba(ScreenTheme::Reception::addressPin), 16,
                                         selectedAddressRow),
                          0, Qt::AlignTop);
    selectedAddress = new Kit::Text(QString(), AppTheme::smallBody, selectedAddressRow);
    selectedAddress->setObjectName(QStringLiteral("selectedAddress"));
    selectedAddress->setWordWrap(true);
    addressRow->addWidget(selectedAddress, 1);
    panelColumn->addWidget(selectedAddressRow);
    auto *changeRow = new QHBoxLayout;
    changeRow->addStretch(1);
    auto *change = new Kit::Button(QStringLiteral("Change Patient"), Kit::Button::Variant::Text, selectedPanel);
    change->setObjectName(QStringLiteral("changePatientButton"));
    change->setSize(Kit::Button::Size::Small);
    change->setIconName(QStringLiteral("swap_horiz"));
    changeRow->addWidget(change);
    panelColumn->addLayout(changeRow);
    // Only the selection is cleared. searched and results are kept, so the last search's results
    // reappear; after a registration searched is false and the card shows the search line alone.
    connect(change, &QPushButton::clicked, this, [this] {
        selectedPatient.reset();
        refreshView();
    });
    return selectedPanel;
}

void ReceptionDashboardView::buildRegisterForm(QVBoxLayout *form)
{
    form->setSpacing(8);
    form->addWidget(new Kit::Divider(Qt::Horizontal, registerForm));
    form->addSpacing(4);
    form->addWidget(new Kit::Text(QStringLiteral("Register New Patient"), AppTheme::cardTitle, registerForm));

    nameField = formField(form, registerForm, QStringLiteral("Full Name"), QStringLiteral("Enter Patient's Full Name"),
                          QStringLiteral("nameField"));
    // Filled from a search for a ten-digit number; otherwise typed here.
    mobileField = formField(form, registerForm, QStringLiteral("Mobile Number"), QStringLiteral("10-digit Mobile Number"),
                            QStringLiteral("mobileField"), true);
    // The length cap and the validator accept zero to ten digits, so a partly typed number is
    // allowed while typing. registerPatient then requires exactly ten.
    mobileField->setMaxLength(10);
    mobileField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), mobileField));

    auto *ageGender = new QHBoxLayout;
    ageGender->setSpacing(10);
    auto *ageColumn = new QVBoxLayout;
    ageField = formField(ageColumn, registerForm, QStringLiteral("Age"), QStringLiteral("Age"), QStringLiteral("ageField"), true);
    genderBox = new QComboBox;
    genderBox->setObjectName(QStringLiteral("genderBox"));
    genderBox->setCursor(Qt::PointingHandCursor);
    for (const QString &g : genders)
        genderBox->addItem(g, g);
    auto *genderField = new Kit::FormField(QStringLiteral("Gender"), genderBox, registerForm);
    ageGender->addLayout(ageColumn, 1);
    ageGender->addWidget(genderField, 1, Qt::AlignTop);
    form->addLayout(ageGender);
    // activated fires only on a user's choice, not on setCurrentIndex, so the index set in
    // updateQuickSearchCard does not loop back into refreshView.
    connect(genderBox, &QComboBox::activated, this, [this](int index) {
        gender = genderBox->itemData(index).toString();
        refreshView();
    });

    addressField = formField(form, registerForm, QStringLiteral("Home / Shipping Address (City, Landmark)"),
                             QStringLiteral("Address Details"), QStringLiteral("addressField"));
    Kit::limitLength(nameField, Kit::Limits::name);
    Kit::limitLength(addressField, Kit::Limits::address);

    // The custom UHID: an amber scanner tile beside its field.
    auto *uhidLabel = new Kit::Text(QStringLiteral("CUSTOM UHID (OPTIONAL — LEAVE BLANK TO AUTO-GENERATE)"), AppTheme::caption,
                                    registerForm);
    uhidLabel->setWordWrap(true);
    form->addWidget(uhidLabel);
    auto *uhidRow = new QHBoxLayout;
    uhidRow->setSpacing(6);
    // The scanner tile is fixed at the dense field height so it lines up with the UHID field
    // beside it.
    auto *tile = new Kit::Card(registerForm, 0);
    tile->setColors(QColor::fromRgba(ScreenTheme::Reception::tokenTint), QColor::fromRgba(ScreenTheme::Reception::tokenBorder));
    tile->setRadius(8);
    tile->setFixedSize(40, Kit::FormField::denseHeight);
    tile->column()->addWidget(new Kit::Glyph(QStringLiteral("qr_code_scanner"), QColor::fromRgba(AppTheme::warning), 20, tile), 0,
                              Qt::AlignCenter);
    uhidRow->addWidget(tile);
    uhidField = new QLineEdit(registerForm);
    uhidField->setObjectName(QStringLiteral("uhidField"));
    uhidField->setPlaceholderText(QStringLiteral("e.g. TARQ-26-07-XXXX"));
    uhidField->setProperty("dense", true);
    uhidField->setFixedHeight(Kit::FormField::denseHeight);
    uhidRow->addWidget(uhidField, 1);
    form->addLayout(uhidRow);
    auto *uhidHint = new Kit::Text(QStringLiteral("Leave blank to auto-generate: TARQ-26-07-XXXX"), AppTheme::captionBody, registerForm);
    QFont italic = uhidHint->font();
    italic.setItalic(true);
    uhidHint->setFont(italic);
    form->addWidget(uhidHint);
    form->addSpacing(6);

    registerButton = new Kit::Button(QStringLiteral("Register Patient"), Kit::Button::Variant::Filled, registerForm);
    registerButton->setObjectName(QStringLiteral("registerButton"));
    form->addWidget(registerButton);
    // As with search, the task is not awaited; registerPatient returns at once while busy is set.
    connect(registerButton, &QPushButton::clicked, this, [this] { registerPatient(); });
}

void ReceptionDashboardView::updateQuickSearchCard()
{
    // One flag for both: while a search or a registration runs, neither starts again.
    searchButton->setBusy(busy);
    registerButton->setBusy(busy);
    // findData gives -1 for a gender not in the list, and qMax turns that into index 0, the first
    // entry.
    genderBox->setCurrentIndex(qMax(0, genderBox->findData(gender)));

    const bool hasSelection = selectedPatient.has_value();
    // Exactly one selection state drives the card. A selection shows only the selected panel.
    // Without one, after a search, results show if any came back, and the not-found notice shows
    // if none did.
    const bool showResults = !hasSelection && searched && !results.isEmpty();
    resultsPanel->setVisible(showResults);
    notFoundNotice->setVisible(!hasSelection && searched && results.isEmpty());
    // The form also needs a finished search, so openRegisterForm before any search sets the flag
    // but leaves the form hidden.
    registerForm->setVisible(!hasSelection && searched && registerFormShown);
    selectedPanel->setVisible(hasSelection);
    if (hasSelection)
        updateSelectedPanel(selectedPatientRecord());

    // Result rows, reused from one search to the next.
    const QList<PatientPtr> shown = showResults ? results : QList<PatientPtr>();
    // Rows are only ever added, never deleted. A search with three results creates three rows; a
    // later one with one result fills row 0 and hides rows 1 and 2.
    while (resultRows.size() < shown.size()) {
        ResultRow r{};
        r.row = new Kit::Card(resultsPanel, 0);
        r.row->setObjectName(QStringLiteral("resultRow"));
        r.row->setLook(Kit::Card::Look::Inset);
        r.row->setRadius(10);
        r.row->column()->setContentsMargins(12, 8, 8, 8);
        auto *rowLine = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        r.name = new Kit::Text(QString(), AppTheme::strong, r.row);
        r.name->setObjectName(QStringLiteral("resultName"));
        r.details = new Kit::Text(QString(), AppTheme::smallBody, Kit::Tone::Muted, r.row);
        r.details->setObjectName(QStringLiteral("resultDetails"));
        texts->addWidget(r.name);
        texts->addWidget(r.details);
        rowLine->addLayout(texts, 1);
        r.select = new Kit::Button(QStringLiteral("Select"), Kit::Button::Variant::Filled, r.row);
        r.select->setObjectName(QStringLiteral("selectButton"));
        r.select->setSize(Kit::Button::Size::Small);
        rowLine->addWidget(r.select);
        r.row->column()->addLayout(rowLine);
        // The captured index is a fixed row position. A click reads whichever patient that row
        // holds at the moment, and does nothing on a hidden row, whose patient was reset.
        const int index = int(resultRows.size());
        connect(r.select, &QPushButton::clicked, this, [this, index] {
            // A copy: the rows are rebound while the selection updates the view.
            if (index < resultRows.size() && resultRows[index].patient)
                selectPatient(PatientPtr(resultRows[index].patient));
        });
        resultRowsColumn->addWidget(r.row);
        resultRows.append(r);
    }
    for (int i = 0; i < resultRows.size(); ++i) {
        ResultRow &r = resultRows[i];
        if (i < shown.size() && shown[i]) {
            const Patient &p = *shown[i];
            r.patient = shown[i];
            r.name->setText(DisplayText::cleaned(p.name));
            // Two placeholder steps, so the age is inserted after the UHID and gender, giving for
            // example "UHID: X  •  Female/34 Y".
            r.details->setText(QStringLiteral("UHID: %1  •  %2/%3 Y")
                                   .arg(DisplayText::isolated(p.uhid), DisplayText::isolated(p.gender))
                                   .arg(p.age));
            r.row->show();
        } else {
            r.patient.reset();
            r.row->hide();
        }
    }
}

void ReceptionDashboardView::updateSelectedPanel(const PatientPtr &p)
{
    // A selection held in neither list leaves the panel empty.
    using DisplayText::isolated;
    // Inline parts go through isolated, while the address, shown on its own line, goes through
    // cleaned. A null patient blanks all three texts.
    selectedLine->setText(p ? QStringLiteral("%1 | %2 | %3 | %4 Y").arg(isolated(p->name), isolated(p->mobile), isolated(p->gender)).arg(p->age)
                            : QString());
    selectedUhid->setText(p ? QStringLiteral("UHID: %1 | Total Visits: %2").arg(isolated(p->uhid)).arg(p->totalVisits) : QString());
    selectedAddressRow->setVisible(p && !p->address.isEmpty());
    selectedAddress->setText(p ? DisplayText::cleaned(p->address) : QString());
}

QCoro::Task<> ReceptionDashboardView::search()
{
    const QString text = searchField->text().trimmed();
    // Empty or blank input, or a search or registration already running, leaves everything as it
    // is.
    if (text.isEmpty() || busy)
        co_return;
    // The old results, the form flag and searched are reset before awaiting, so the refresh hides
    // the previous results and shows both buttons busy while the server answers.
    busy = true;
    searched = false;
    results.clear();
    registerFormShown = false;
    lastSearch = text;
    refreshView();

    // The view may be destroyed while the search is awaited. self becomes null then, and nothing
    // on the view is touched after resuming.
    QPointer<ReceptionDashboardView> self(this);
    ReadResult<QList<PatientPtr>> answer;
    bool failed = false;
    try {
        // Tasks and their arguments are named: GCC 12 mishandles temporaries in co_await.
        auto reading = clinic()->searchPatients(text);
        answer = co_await std::move(reading);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    busy = false;
    // On failure searched stays false and results stay empty, so neither the not-found notice nor
    // the registration form appears; only the error toast does.
    if (failed || !answer) {
        // A search the server could not answer is a failure, not "nobody found".
        qCDebug(lcReception) << "ReceptionDashboardView.search: no answer from the server";
        refreshView();
        showToast(QStringLiteral("Search Failed"), QStringLiteral("Could not search patients on server."), false);
        co_return;
    }
    // Null entries in the answer are dropped, so every entry in results can be dereferenced.
    for (const PatientPtr &p : *answer) {
        if (p)
            results.append(p);
    }
    searched = true;
    // An empty answer opens the registration form at once, cleared and with the mobile number
    // taken from the search when it is ten digits.
    if (results.isEmpty()) {
        registerFormShown = true;
        clearForm();
    }
    refreshView();
}

void ReceptionDashboardView::selectPatient(PatientPtr patient)
{
    // The patient is dereferenced without a check; the Select handler passes only non-null
    // patients. Only the id is stored, and selectedPatientRecord looks the record up again.
    selectedPatient = patient->id;
    // The results are kept, so Change Patient brings the same list back.
    registerFormShown = false;
    // So the booking that follows finds the patient in the shared list.
    clinic()->rememberPatient(patient);
    refreshView();
    showToast(QStringLiteral("Patient Selected"), DisplayText::isolated(patient->name) + QStringLiteral(" is selected for booking."), true);
}

void ReceptionDashboardView::openRegisterForm()
{
    registerFormShown = true;
    selectedPatient.reset();
    // The order matters: the selection and form flag are set before the clear, and refreshView
    // shows the result.
    clearForm();
    refreshView();
}

void ReceptionDashboardView::clearForm()
{
    nameField->clear();
    ageField->clear();
    addressField->clear();
    uhidField->clear();
    // The mobile is prefilled only from a ten-digit search. A search for "98765" leaves it empty.
    mobileField->setText(isMobileNumber(lastSearch) ? lastSearch : QString());
    // The combo box follows on the next refreshView, which selects the entry matching gender.
    gender = QStringLiteral("Male");
}

QCoro::Task<> ReceptionDashboardView::registerPatient()
{
    // Validation below runs in order: name, mobile, then age. The first failure shows its toast
    // and nothing is sent.
    if (busy)
        co_return;
    const QString name = nameField->text().trimmed();
    const QString ageText = ageField->text().trimmed();
    const QString address = addressField->text().trimmed();
    const QString uhid = uhidField->text().trimmed();
    const QString mobile = mobileField->text().trimmed();
    if (name.isEmpty()) {
        showToast(QStringLiteral("Invalid Input"), QStringLiteral("Please enter patient full name."), false);
        co_return;
    }
    if (!isMobileNumber(mobile)) {
        showToast(QStringLiteral("Invalid Input"), QStringLiteral("Please enter a 10-digit mobile number."), false);
        co_return;
    }
    bool ok = false;
    // toInt fails on empty text or text like "3a", and 0 or a negative age fails the lower bound.
    // No upper bound is checked.
    const int age = ageText.toInt(&ok);
    if (!ok || age < 1) {
        showToast(QStringLiteral("Invalid Input"), QStringLiteral("Please enter a valid age."), false);
        co_return;
    }

    // busy is set and shown before the await, so both the search and register buttons show busy
    // until the answer arrives.
    busy = true;
    refreshView();
    QPointer<ReceptionDashboardView> self(this);
    ClinicProvider::Registration registered;
    try {
        // A blank UHID field is sent as no value at all, not as an empty string.
        const std::optional<QString> customUhid = uhid.isEmpty() ? std::nullopt : std::optional<QString>(uhid);
        auto registration = clinic()->registerPatientOnly(name, mobile, age, gender, address, customUhid);
        registered = co_await std::move(registration);
    } catch (...) {
        // An exception is treated like a failed write: a default Registration with no patient
        // leads to the failure toast below.
        registered = {};
    }
    // The patient is copied out before the self check, into a local that stays valid after the
    // await.
    const PatientPtr patient = registered.patient;
    if (!self)
        co_return;
    busy = false;
    refreshView();
    if (!patient) {
        showToast(QStringLiteral("Registration Failed"),
                  registered.write.messageOr(QStringLiteral("Could not complete registration.")), false);
        co_return;
    }

    // Without an overlay host the dialog is skipped, and the patient is selected straight away.
    if (OverlayHost *overlays = ctx->overlays()) {
        auto *dialog = new AlertDialog(QStringLiteral("Patient registered successfully."), QStringLiteral("UHID: ") + DisplayText::isolated(patient->uhid));
        dialog->setObjectName(QStringLiteral("registeredDialog"));
        dialog->addAction(AlertDialog::filledButton(QStringLiteral("OK"), QColor::fromRgba(ScreenTheme::Reception::dialogAction)),
                          true);
        auto confirmation = overlays->showDialog<bool>(dialog, /*barrierDismissible=*/false);
        // The dialog's answer is not used. Any close leads to the same selection below.
        const std::optional<bool> closed = co_await std::move(confirmation);
        Q_UNUSED(closed);
        // The dialog is a second await, so the view's survival is checked again.
        if (!self)
            co_return;
    }
    // The patient is registered however the dialog went: pick it, so a second press
    // cannot register it twice.
    selectedPatient = patient->id;
    // Holding the new patient as the only result lets selectedPatientRecord find it even before
    // the provider's list includes it.
    results = {patient};
    registerFormShown = false;
    // With searched false, Change Patient afterwards shows no stale results or form.
    searched = false;
    searchField->clear();
    clearForm();
    // clearForm may refill the mobile from lastSearch, so it is cleared again after it.
    mobileField->clear();
    refreshView();
    showToast(QStringLiteral("Patient Selected"), DisplayText::isolated(patient->name) + QStringLiteral(" selected for booking."), true);
}

void ReceptionDashboardView::openPatientsList(const QString &title)
{
    showPatientsListDialog(ctx, title);
}
