// The reception dashboard's "Quick Patient Search" card: the search, its results, the
// selected patient and the registration form.

#include "screens/home/ReceptionDashboard.h"

#include "AppContext.h"
#include "screens/home/ReceptionStyle.h"
#include "screens/home/ReceptionWidgets.h"
#include "providers/ClinicProvider.h"
#include "screens/patients/PatientsListDialog.h"
#include "theme/AppTheme.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcReception)

using namespace ReceptionStyle;

namespace {
const QStringList genders{QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Other")};
}

void ReceptionDashboardView::buildQuickSearchCard()
{
    searchCard = makeCard(content, QStringLiteral("searchCard"));
    auto *column = new QVBoxLayout(searchCard);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeLabel(searchCard, QStringLiteral("Quick Patient Search"), 16, 700, AppTheme::textPrimary));

    // The search line: icon, field and the button at its right end.
    auto *line = new QFrame(searchCard);
    line->setObjectName(QStringLiteral("searchLine"));
    line->setStyleSheet(QStringLiteral("QFrame#searchLine { background: #FFFFFF; border: 1px solid %1; border-radius: 10px; }")
                            .arg(AppTheme::css(AppTheme::border)));
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(10, 4, 4, 4);
    lineRow->setSpacing(6);
    lineRow->addWidget(iconLabel(line, QStringLiteral("search"), AppTheme::textMuted, 20));
    searchField = new QLineEdit(line);
    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setPlaceholderText(QStringLiteral("Search by Mobile Number..."));
    searchField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    searchField->setFont(AppTheme::font(14));
    searchField->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 6px 2px; font-size: 14px; }"));
    lineRow->addWidget(searchField, 1);
    searchButton = new ReceptionBusyButton(QStringLiteral("Search"), line);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setStyleSheet(filledButtonCss(green, 0xFFFFFFFF, 8, 13, 8, 18));
    searchButton->setMinimumWidth(86);
    lineRow->addWidget(searchButton);
    column->addWidget(line);
    connect(searchButton, &QPushButton::clicked, this, [this] { search(); });
    connect(searchField, &QLineEdit::returnPressed, this, [this] { search(); });

    // Results of the last search.
    resultsPanel = new QWidget(searchCard);
    resultsPanel->setObjectName(QStringLiteral("resultsPanel"));
    auto *resultsColumn = new QVBoxLayout(resultsPanel);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(8);
    resultsColumn->addWidget(makeLabel(resultsPanel, QStringLiteral("Existing Patient(s) Found:"), 13, 700, AppTheme::textSecondary));
    resultRowsColumn = new QVBoxLayout;
    resultRowsColumn->setSpacing(8);
    resultsColumn->addLayout(resultRowsColumn);
    auto *registerNew = new QPushButton(QStringLiteral("Register New Patient with this Mobile"), resultsPanel);
    registerNew->setObjectName(QStringLiteral("registerNewButton"));
    registerNew->setIcon(Icons::icon(QStringLiteral("person_add"), QColor::fromRgba(green), 18));
    registerNew->setCursor(Qt::PointingHandCursor);
    registerNew->setStyleSheet(outlinedButtonCss(green));
    resultsColumn->addWidget(registerNew);
    connect(registerNew, &QPushButton::clicked, this, &ReceptionDashboardView::openRegisterForm);
    column->addWidget(resultsPanel);

    // Nobody found.
    auto *notice = new QFrame(searchCard);
    notice->setObjectName(QStringLiteral("notFoundNotice"));
    notice->setStyleSheet(QStringLiteral("QFrame#notFoundNotice { background: #FFF8E1; border: 1px solid #FFE082; border-radius: 8px; }"));
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(10, 8, 10, 8);
    noticeRow->setSpacing(8);
    noticeRow->addWidget(iconLabel(notice, QStringLiteral("warning_amber"), 0xFFFFA000, 20), 0, Qt::AlignTop);
    QLabel *noticeText = makeLabel(notice, QStringLiteral("No patient found with this mobile number. Registering as a new patient..."),
                                   12, 600, 0xFF8D6E00);
    noticeText->setWordWrap(true);
    noticeRow->addWidget(noticeText, 1);
    notFoundNotice = notice;
    column->addWidget(notice);

    // The patient picked for booking.
    auto *panel = new QFrame(searchCard);
    panel->setObjectName(QStringLiteral("selectedPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#selectedPanel { background: #F0FDF4; border: 1px solid #BBF7D0; border-radius: 10px; }"));
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(12, 10, 12, 6);
    panelColumn->setSpacing(6);
    auto *panelHead = new QHBoxLayout;
    panelHead->setSpacing(6);
    panelHead->addWidget(iconLabel(panel, QStringLiteral("check_circle"), green, 18));
    panelHead->addWidget(makeLabel(panel, QStringLiteral("Selected Patient"), 13, 700, 0xFF047857));
    panelHead->addStretch(1);
    QLabel *pill = makeLabel(panel, QStringLiteral("Selected"), 11, 700, 0xFFFFFFFF);
    pill->setStyleSheet(QStringLiteral("color: #FFFFFF; background: %1; border-radius: 9px; padding: 2px 10px;").arg(AppTheme::css(green)));
    panelHead->addWidget(pill);
    panelColumn->addLayout(panelHead);
    selectedLine = makeLabel(panel, {}, 14, 700, AppTheme::textPrimary);
    selectedLine->setObjectName(QStringLiteral("selectedLine"));
    selectedLine->setWordWrap(true);
    panelColumn->addWidget(selectedLine);
    selectedUhid = makeLabel(panel, {}, 12, 500, AppTheme::textSecondary);
    selectedUhid->setObjectName(QStringLiteral("selectedUhid"));
    selectedUhid->setWordWrap(true);
    panelColumn->addWidget(selectedUhid);
    selectedAddressRow = new QWidget(panel);
    auto *addressRow = new QHBoxLayout(selectedAddressRow);
    addressRow->setContentsMargins(0, 0, 0, 0);
    addressRow->setSpacing(4);
    addressRow->addWidget(iconLabel(selectedAddressRow, QStringLiteral("location_on"), 0xFFE53935, 16), 0, Qt::AlignTop);
    selectedAddress = makeLabel(selectedAddressRow, {}, 12, 400, AppTheme::textSecondary);
    selectedAddress->setObjectName(QStringLiteral("selectedAddress"));
    selectedAddress->setWordWrap(true);
    addressRow->addWidget(selectedAddress, 1);
    panelColumn->addWidget(selectedAddressRow);
    auto *changeRow = new QHBoxLayout;
    changeRow->addStretch(1);
    auto *change = new QPushButton(QStringLiteral("Change Patient"), panel);
    change->setObjectName(QStringLiteral("changePatientButton"));
    change->setIcon(Icons::icon(QStringLiteral("swap_horiz"), QColor::fromRgba(green), 18));
    change->setCursor(Qt::PointingHandCursor);
    change->setStyleSheet(textButtonCss(green, 12));
    changeRow->addWidget(change);
    panelColumn->addLayout(changeRow);
    connect(change, &QPushButton::clicked, this, [this] {
        selectedPatient.reset();
        refreshView();
    });
    selectedPanel = panel;
    column->addWidget(panel);

    registerForm = new QWidget(searchCard);
    registerForm->setObjectName(QStringLiteral("registerForm"));
    auto *formColumn = new QVBoxLayout(registerForm);
    formColumn->setContentsMargins(0, 0, 0, 0);
    buildRegisterForm(formColumn);
    column->addWidget(registerForm);
}

void ReceptionDashboardView::buildRegisterForm(QVBoxLayout *form)
{
    form->setSpacing(6);
    auto *divider = new QFrame(registerForm);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::css(AppTheme::border)));
    form->addWidget(divider);
    form->addSpacing(6);
    form->addWidget(makeLabel(registerForm, QStringLiteral("Register New Patient"), 15, 700, AppTheme::textPrimary));
    form->addSpacing(4);

    form->addWidget(formLabel(registerForm, QStringLiteral("Full Name")));
    nameField = formField(registerForm, QStringLiteral("Enter Patient's Full Name"));
    nameField->setObjectName(QStringLiteral("nameField"));
    form->addWidget(nameField);

    // Filled from a search for a ten-digit number; otherwise typed here.
    form->addWidget(formLabel(registerForm, QStringLiteral("Mobile Number")));
    mobileField = formField(registerForm, QStringLiteral("10-digit Mobile Number"), true);
    mobileField->setObjectName(QStringLiteral("mobileField"));
    mobileField->setMaxLength(10);
    mobileField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), mobileField));
    form->addWidget(mobileField);

    auto *ageGender = new QHBoxLayout;
    ageGender->setSpacing(10);
    auto *ageColumn = new QVBoxLayout;
    ageColumn->setSpacing(6);
    ageColumn->addWidget(formLabel(registerForm, QStringLiteral("Age")));
    ageField = formField(registerForm, QStringLiteral("Age"), true);
    ageField->setObjectName(QStringLiteral("ageField"));
    ageColumn->addWidget(ageField);
    auto *genderColumn = new QVBoxLayout;
    genderColumn->setSpacing(6);
    genderColumn->addWidget(formLabel(registerForm, QStringLiteral("Gender")));
    genderBox = new ReceptionComboBox(registerForm);
    genderBox->setObjectName(QStringLiteral("genderBox"));
    for (const QString &g : genders)
        genderBox->addItem(g, g);
    genderBox->setFixedHeight(38);
    genderBox->setStyleSheet(comboCss());
    genderColumn->addWidget(genderBox);
    ageGender->addLayout(ageColumn, 1);
    ageGender->addLayout(genderColumn, 1);
    form->addLayout(ageGender);
    connect(genderBox, &QComboBox::activated, this, [this](int index) {
        gender = genderBox->itemData(index).toString();
        refreshView();
    });

    form->addWidget(formLabel(registerForm, QStringLiteral("Home / Shipping Address (City, Landmark)")));
    addressField = formField(registerForm, QStringLiteral("Address Details"));
    addressField->setObjectName(QStringLiteral("addressField"));
    form->addWidget(addressField);

    form->addWidget(formLabel(registerForm, QStringLiteral("CUSTOM UHID (OPTIONAL — LEAVE BLANK TO AUTO-GENERATE)")));
    auto *uhidRow = new QHBoxLayout;
    uhidRow->setSpacing(0);
    auto *tile = new QLabel(registerForm);
    tile->setFixedSize(40, 38);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icons::pixmap(QStringLiteral("qr_code_scanner"), QColor(0xB4, 0x53, 0x09), 20));
    tile->setStyleSheet(QStringLiteral("background: #FEF3C7; border: 1px solid #FCD34D; border-right: none;"
                                       " border-top-left-radius: 8px; border-bottom-left-radius: 8px;"));
    uhidRow->addWidget(tile);
    uhidField = formField(registerForm, QStringLiteral("e.g. TARQ-26-07-XXXX"));
    uhidField->setObjectName(QStringLiteral("uhidField"));
    uhidField->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; border: 1px solid #FCD34D; border-top-left-radius: 0;"
                                            " border-bottom-left-radius: 0; border-top-right-radius: 8px;"
                                            " border-bottom-right-radius: 8px; padding: 0 10px; font-size: 13px; }"
                                            "QLineEdit:focus { border: 1.5px solid %1; }")
                                 .arg(AppTheme::css(green)));
    uhidRow->addWidget(uhidField, 1);
    form->addLayout(uhidRow);
    QLabel *uhidHint = makeLabel(registerForm, QStringLiteral("Leave blank to auto-generate: TARQ-26-07-XXXX"), 11, 400, AppTheme::textMuted);
    QFont italic = uhidHint->font();
    italic.setItalic(true);
    uhidHint->setFont(italic);
    form->addWidget(uhidHint);
    form->addSpacing(6);

    registerButton = new ReceptionBusyButton(QStringLiteral("Register Patient"), registerForm);
    registerButton->setObjectName(QStringLiteral("registerButton"));
    registerButton->setStyleSheet(filledButtonCss(green, 0xFFFFFFFF, 8, 14, 11));
    form->addWidget(registerButton);
    connect(registerButton, &QPushButton::clicked, this, [this] { registerPatient(); });
}

void ReceptionDashboardView::updateQuickSearchCard()
{
    searchButton->setBusy(busy);
    registerButton->setBusy(busy);
    // One press makes one record: no further registration while one runs.
    registerButton->setEnabled(!busy);
    genderBox->setCurrentIndex(qMax(0, genderBox->findData(gender)));

    const bool hasSelection = selectedPatient.has_value();
    const bool showResults = !hasSelection && searched && !results.isEmpty();
    resultsPanel->setVisible(showResults);
    notFoundNotice->setVisible(!hasSelection && searched && results.isEmpty());
    registerForm->setVisible(!hasSelection && searched && registerFormShown);
    selectedPanel->setVisible(hasSelection);
    if (hasSelection)
        updateSelectedPanel(selectedPatientRecord());

    // Result rows, reused from one search to the next.
    const QList<PatientPtr> shown = showResults ? results : QList<PatientPtr>();
    while (resultRows.size() < shown.size()) {
        ResultRow r{};
        r.row = new QFrame(resultsPanel);
        r.row->setObjectName(QStringLiteral("resultRow"));
        r.row->setStyleSheet(QStringLiteral("QFrame#resultRow { background: #F8FAFC; border: 1px solid %1; border-radius: 10px; }")
                                 .arg(AppTheme::css(AppTheme::border)));
        auto *rowLine = new QHBoxLayout(r.row);
        rowLine->setContentsMargins(12, 8, 8, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        r.name = makeLabel(r.row, {}, 14, 700, AppTheme::textPrimary);
        r.name->setObjectName(QStringLiteral("resultName"));
        r.details = makeLabel(r.row, {}, 12, 400, AppTheme::textMuted);
        r.details->setObjectName(QStringLiteral("resultDetails"));
        texts->addWidget(r.name);
        texts->addWidget(r.details);
        rowLine->addLayout(texts, 1);
        r.select = new QPushButton(QStringLiteral("Select"), r.row);
        r.select->setObjectName(QStringLiteral("selectButton"));
        r.select->setCursor(Qt::PointingHandCursor);
        r.select->setStyleSheet(filledButtonCss(green, 0xFFFFFFFF, 8, 12, 6, 14));
        rowLine->addWidget(r.select);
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
            r.name->setText(p.name);
            r.details->setText(QStringLiteral("UHID: %1  •  %2/%3 Y").arg(p.uhid, p.gender).arg(p.age));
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
    selectedLine->setText(p ? QStringLiteral("%1 | %2 | %3 | %4 Y").arg(p->name, p->mobile, p->gender).arg(p->age) : QString());
    selectedUhid->setText(p ? QStringLiteral("UHID: %1 | Total Visits: %2").arg(p->uhid).arg(p->totalVisits) : QString());
    selectedAddressRow->setVisible(p && !p->address.isEmpty());
    selectedAddress->setText(p ? p->address : QString());
}

QCoro::Task<> ReceptionDashboardView::search()
{
    const QString text = searchField->text().trimmed();
    if (text.isEmpty() || busy)
        co_return;
    busy = true;
    searched = false;
    results.clear();
    registerFormShown = false;
    lastSearch = text;
    refreshView();

    QPointer<ReceptionDashboardView> self(this);
    std::optional<QList<PatientPtr>> answer;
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
    if (failed || !answer) {
        // A search the server could not answer is a failure, not "nobody found".
        qCDebug(lcReception) << "ReceptionDashboardView.search: no answer from the server";
        refreshView();
        showToast(QStringLiteral("Search Failed"), QStringLiteral("Could not search patients on server."), false);
        co_return;
    }
    for (const PatientPtr &p : *answer) {
        if (p)
            results.append(p);
    }
    searched = true;
    if (results.isEmpty()) {
        registerFormShown = true;
        clearForm();
    }
    refreshView();
}

void ReceptionDashboardView::selectPatient(PatientPtr patient)
{
    selectedPatient = patient->id;
    registerFormShown = false;
    // So the booking that follows finds the patient in the shared list.
    clinic()->rememberPatient(patient);
    refreshView();
    showToast(QStringLiteral("Patient Selected"), patient->name + QStringLiteral(" is selected for booking."), true);
}

void ReceptionDashboardView::openRegisterForm()
{
    registerFormShown = true;
    selectedPatient.reset();
    clearForm();
    refreshView();
}

void ReceptionDashboardView::clearForm()
{
    nameField->clear();
    ageField->clear();
    addressField->clear();
    uhidField->clear();
    mobileField->setText(isMobileNumber(lastSearch) ? lastSearch : QString());
    gender = QStringLiteral("Male");
}

QCoro::Task<> ReceptionDashboardView::registerPatient()
{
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
    const int age = ageText.toInt(&ok);
    if (!ok || age < 1) {
        showToast(QStringLiteral("Invalid Input"), QStringLiteral("Please enter a valid age."), false);
        co_return;
    }

    busy = true;
    refreshView();
    QPointer<ReceptionDashboardView> self(this);
    ClinicProvider::Registration registered;
    try {
        const std::optional<QString> customUhid = uhid.isEmpty() ? std::nullopt : std::optional<QString>(uhid);
        auto registration = clinic()->registerPatientOnly(name, mobile, age, gender, address, customUhid);
        registered = co_await std::move(registration);
    } catch (...) {
        registered = {};
    }
    const PatientPtr patient = registered.patient;
    if (!self)
        co_return;
    busy = false;
    refreshView();
    if (!patient) {
        showToast(QStringLiteral("Registration Failed"), QStringLiteral("Could not complete registration."), false);
        co_return;
    }

    if (OverlayHost *overlays = ctx->overlays()) {
        auto *dialog = new AlertDialog(QStringLiteral("Patient registered successfully."), QStringLiteral("UHID: ") + patient->uhid);
        dialog->setObjectName(QStringLiteral("registeredDialog"));
        dialog->addAction(AlertDialog::filledButton(QStringLiteral("OK"), QColor::fromRgba(blue)), true);
        auto confirmation = overlays->showDialog<bool>(dialog, /*barrierDismissible=*/false);
        const std::optional<bool> closed = co_await std::move(confirmation);
        Q_UNUSED(closed);
        if (!self)
            co_return;
    }
    // The patient is registered however the dialog went: pick it, so a second press
    // cannot register it twice.
    selectedPatient = patient->id;
    results = {patient};
    registerFormShown = false;
    searched = false;
    searchField->clear();
    clearForm();
    mobileField->clear();
    refreshView();
    showToast(QStringLiteral("Patient Selected"), patient->name + QStringLiteral(" selected for booking."), true);
}

void ReceptionDashboardView::openPatientsList(const QString &title)
{
    showPatientsListDialog(ctx, title);
}
