/*
 * Lists one day's appointments for the active branch in a table, under a header card that holds
 * the booking count, the day and branch being viewed, a date picker, a Today button and a search
 * box. The constructor builds the header and then the table, connects their signals and calls
 * rebuild once. Every change of date, search text or clinic data ends in rebuild. Rebuild reads
 * the clinic's appointments, filters them by the selected day and the search through
 * FrontDesk::dayAppointments, and refreshes the model, the count chip, the viewing line and the
 * picker. Clicking or activating a row opens a consultation or a patient profile, and the row's
 * WhatsApp action opens a reminder chat.
 */
#include "screens/reception/TodaysAppointmentsScreen.h"

#include "kit/Divider.h"
#include "kit/Kit.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "screens/reception/FrontDeskLogic.h"
#include "navigation/Shell.h"
#include "widgets/ContactLinks.h"

#include <QHBoxLayout>

namespace {

// How long, in milliseconds, the reminder notice stays up after a chat opens.
constexpr int remindSnackMs = 2000;

} // namespace

// Both formatters pass straight to Format, so a date reads here as it does wherever Format is
// used.
QString TodaysAppointmentsScreen::formatDateBox(const QDateTime &dt) { return Format::formatDateBox(dt); }

QString TodaysAppointmentsScreen::formatDateText(const QDateTime &dt) { return Format::formatDateText(dt); }

TodaysAppointmentsScreen::TodaysAppointmentsScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(QStringLiteral("Branch Appointments"), true, true), Body::Scroll, parent),
      selected(QDateTime::currentDateTime())
{
    // The member initialiser has already set selected to the current date and time, which
    // buildHeader reads for the picker's first day.
    setObjectName(QStringLiteral("TodaysAppointmentsScreen"));
    setShowsStaleNotice();
    setMaxContentWidth(maxWidth);
    setContentMargins(16);
    setContentSpacing(16);

    // buildHeader creates chip, viewing, dateField, today and field, and buildTable creates list
    // and model. Both must run before the connects below and before rebuild, which uses every one
    // of them.
    contentLayout()->addWidget(buildHeader(ctx));
    contentLayout()->addWidget(buildTable());
    contentLayout()->addStretch(1);

    // A picked day arrives as midnight of that day. Since selected starts with the current time of
    // day, picking the day already shown still differs, so it replaces the time with midnight and
    // rebuilds once.
    connect(dateField, &Kit::DateField::dateChanged, this,
            [this](QDate d) { setSelectedValue(QDateTime(d, QTime(0, 0))); });
    connect(today, &QPushButton::clicked, this, &TodaysAppointmentsScreen::setToday);
    connect(field, &QLineEdit::textChanged, this, &TodaysAppointmentsScreen::setSearch);
    connect(list, &Kit::RowList::clicked, this, &TodaysAppointmentsScreen::openRow);
    connect(list, &Kit::RowList::activated, this, &TodaysAppointmentsScreen::openRow);
    // The action key is not checked: the ACTION column offers a single button, so any action click
    // is a reminder for that row.
    connect(list, &Kit::RowList::actionClicked, this, [this](int row, const QString &) { remind(row); });
    // Without a context the screen still builds. Only the date, Today and search controls then
    // cause rebuilds, and rebuild shows an empty table with "0 Bookings".
    if (ctx)
        connect(ctx->clinic(), &ClinicProvider::changed, this, &TodaysAppointmentsScreen::rebuild);
    // Fills the table, chip and viewing line for the starting day before the screen is first
    // shown.
    rebuild();
}

// The title, the count, the day shown, the date picker and the search.
Kit::Card *TodaysAppointmentsScreen::buildHeader(AppContext *ctx)
{
    auto *header = new Kit::Card(content(), 18);
    header->setObjectName(QStringLiteral("appointmentsHeader"));
    header->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = new Kit::Glyph(QStringLiteral("calendar_month"), QColor::fromRgba(AppTheme::primary), 24, header);
    top->addWidget(icon);
    auto *title = new Kit::ElidedLabel(QStringLiteral("Branch Appointments Directory"), AppTheme::cardTitle, Kit::Tone::Normal, header);
    title->setMaxLines(2);
    top->addWidget(title, 1);
    // The chip and the viewing line start empty; rebuild gives them their text.
    chip = new Kit::Pill({}, header);
    chip->setObjectName(QStringLiteral("bookingsChip"));
    top->addWidget(chip);
    header->column()->addLayout(top);
    viewing = new Kit::Text({}, AppTheme::smallBody, Kit::Tone::Muted, header);
    viewing->setObjectName(QStringLiteral("viewingLine"));
    viewing->setWordWrap(true);
    header->column()->addWidget(viewing);
    header->column()->addWidget(new Kit::Divider(Qt::Horizontal, header));
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(10);
    dateRow->addWidget(new Kit::Text(QStringLiteral("Date:"), AppTheme::labelStrong, header));
    // The picker takes the context's overlays, or none when there is no context.
    dateField = new Kit::DateField(ctx ? ctx->overlays() : nullptr, selected.date(), header);
    dateField->setObjectName(QStringLiteral("appointmentsDate"));
    dateField->setRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    dateRow->addWidget(dateField);
    today = new Kit::Button(QStringLiteral("Today"), Kit::Button::Variant::Outlined, header);
    today->setObjectName(QStringLiteral("todayButton"));
    dateRow->addWidget(today);
    dateRow->addStretch(1);
    header->column()->addLayout(dateRow);
    field = new Kit::SearchField(QStringLiteral("Search by Token #, UHID or Patient Name..."), header);
    field->setObjectName(QStringLiteral("appointmentsSearch"));
    header->column()->addWidget(field);

    return header;
}

Kit::Card *TodaysAppointmentsScreen::buildTable()
{
    auto *tableCard = new Kit::Card(content(), 0);
    tableCard->setObjectName(QStringLiteral("appointmentsTableCard"));
    list = new Kit::RowList(Kit::RowList::Mode::Table, tableCard);
    list->setObjectName(QStringLiteral("appointmentsTable"));
    list->setRowHeight(56);
    // The large cap leaves the list's height to its rows, and the page itself is built with a
    // scrolling body.
    list->setMaxVisibleHeight(100000);
    // Rows are not selected; a click or an activation goes to openRow instead.
    list->setSelectable(false);
    list->setEmptyState(QStringLiteral("event_busy"), QStringLiteral("No appointments booked for this date."),
                        QStringLiteral("Use the date picker above or book a new appointment from reception."));
    // Rows are keyed by appointment id.
    model = new Kit::RowModel<AppointmentPtr>([](const AppointmentPtr &a) { return a->id; }, list);
    // The fixed columns take 430 px; the shares' least widths bring the table to 1150 px.
    model->setColumns({
        {QStringLiteral("TOKEN #"), 95, 0,
         [](const AppointmentPtr &a) {
             return Kit::Cell::ofPill(Kit::PillFace::ofTone(FrontDesk::tokenText(a->tokenNumber), Kit::Tone::Primary));
         }},
        {QStringLiteral("UHID"), 115, 0,
         [](const AppointmentPtr &a) { return Kit::Cell::plain(DisplayText::cleaned(a->patient ? a->patient->uhid : QString())); }},
        {QStringLiteral("PATIENT NAME & MOBILE"), 309, 3,
         [](const AppointmentPtr &a) {
             // A missing patient gives a cleaned empty name and mobile rather than a failure.
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(a->patient ? a->patient->name : QString()), AppTheme::strong);
             c.lines = {{DisplayText::cleaned(a->patient ? a->patient->mobile : QString()), AppTheme::captionBody, Kit::Tone::Muted, {}, 1,
                         QStringLiteral("phone")}};
             return c;
         }},
        {QStringLiteral("ASSIGNED DOCTOR"), 206, 2,
         [](const AppointmentPtr &a) {
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(FrontDesk::doctorText(a->doctorName)));
             c.icon = QStringLiteral("person");
             return c;
         }},
        {QStringLiteral("TIME"), 105, 0,
         [](const AppointmentPtr &a) {
             Kit::Cell c = Kit::Cell::plain(Format::time12h(a->appointmentTime));
             c.icon = QStringLiteral("schedule");
             return c;
         }},
        {QStringLiteral("STATUS"), 115, 0,
         [](const AppointmentPtr &a) { return Kit::Cell::ofPill(FrontDesk::statusPill(a->status)); }},
        {QStringLiteral("ACTION"), 205, 2,
         [](const AppointmentPtr &) {
             // Every row carries the same single action; remind finds the appointment from the row
             // index alone.
             Kit::Cell c;
             c.actions = {{FrontDesk::remindActionKey, QStringLiteral("WhatsApp"), Kit::Button::Variant::Outlined,
                           Kit::Button::ButtonTone::Primary, QStringLiteral("chat")}};
             return c;
         }},
    });
    list->setModel(model);
    // A zero minimum keeps the table's own width from widening the page on a narrow window.
    list->setMinimumWidth(0);
    tableCard->column()->addWidget(list);

    return tableCard;
}

void TodaysAppointmentsScreen::setSelectedValue(const QDateTime &picked)
{
    // An invalid instant, or one equal to the current selection, changes nothing and skips the
    // rebuild.
    if (!picked.isValid() || picked == selected)
        return;
    selected = picked;
    rebuild();
}

void TodaysAppointmentsScreen::setToday()
{
    // Unlike setSelectedValue, this always rebuilds and keeps the time of day; rebuild then moves
    // the picker to today.
    selected = QDateTime::currentDateTime();
    rebuild();
}

void TodaysAppointmentsScreen::setSearch(const QString &text)
{
    search = text;
    // The box is written only when it differs, so a call from the box's own textChanged does not
    // write it back. A call from elsewhere sets the box, which fires textChanged and runs this
    // again with equal text, so that path rebuilds twice.
    if (field->text() != text)
        field->setText(text);
    rebuild();
}

// The rows the table shows now, already filtered by day and search.
QList<AppointmentPtr> TodaysAppointmentsScreen::shownRows() const { return model->rows(); }

void TodaysAppointmentsScreen::rebuild()
{
    ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    // With no context or no clinic the list is empty and the chip reads "0 Bookings".
    const QList<AppointmentPtr> all = clinic ? clinic->appointments() : QList<AppointmentPtr>();
    const QList<AppointmentPtr> rows = FrontDesk::dayAppointments(all, selected, search);
    model->setRows(rows);
    // For example, 3 rows give "3 Bookings".
    chip->setFace(Kit::PillFace::ofTone(QString::number(rows.size()) + QStringLiteral(" Bookings"), Kit::Tone::Primary));
    const QString branch = clinic && clinic->activeBranch() ? clinic->activeBranch()->name : QString();
    // Without an active branch the parentheses enclose an empty name.
    viewing->setText(QStringLiteral("Viewing appointments for: ") + formatDateText(selected) + QStringLiteral(" (") + DisplayText::isolated(branch)
                     + QStringLiteral(")"));
    // Keeps the picker on the selected day after Today or setSelectedValue. Writing only on a
    // difference stops the picker's own change of day from being set again.
    if (dateField->date() != selected.date())
        dateField->setDate(selected.date());
}

void TodaysAppointmentsScreen::openRow(int row)
{
    // A row outside the model, or a missing context, does nothing.
    if (row < 0 || row >= model->size() || !context())
        return;
    // Only non-doctor roles need a patient: for them a row without one opens nothing.
    const AppointmentPtr &a = model->at(row);
    // The role as it is at the tap.
    if (context()->clinic()->currentRole() == QLatin1String("doctor"))
        context()->shell()->open(Route::Consultation, {.appointment = a});
    else if (a->patient)
        context()->shell()->open(Route::PatientProfile, {.patient = a->patient});
}

void TodaysAppointmentsScreen::remind(int row)
{
    if (row < 0 || row >= model->size() || !context())
        return;
    const AppointmentPtr &a = model->at(row);
    // A reminder needs a patient's mobile, so an appointment without a patient is skipped with no
    // notice.
    if (!a->patient)
        return;
    // The notice shows only when ContactLinks::openChat reports the chat opened; otherwise this
    // returns silently.
    if (!ContactLinks::openChat(context(), a->patient->mobile, FrontDesk::appointmentReminder(*a)))
        return;
    notify(QStringLiteral("Opening WhatsApp to remind ") + DisplayText::isolated(a->patient->name) + QStringLiteral(" (")
               + DisplayText::isolated(a->patient->mobile) + QStringLiteral(")"),
           Kit::Tone::Success, remindSnackMs);
}
