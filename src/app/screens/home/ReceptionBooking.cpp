// The reception dashboard's "Book Appointment" and "Today's Appointments Queue" cards.

#include "screens/home/ReceptionDashboard.h"

#include "AppContext.h"
#include "kit/Kit.h"
#include "screens/home/ReceptionQueue.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "theme/AppTheme.h"
#include "toolkit/OverlayHost.h"
#include "theme/ScreenTheme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// A grey box with a text and an icon at its right end, for the date and time.
Kit::TapArea *pickerBox(QWidget *parent, const QString &objectName, const QString &icon, Kit::Text **text)
{
    // Returns the tap area and hands back its text widget through the text out-parameter, so the
    // caller can keep it and update it later. The height matches a dense form field, so the date
    // and time boxes line up with the other inputs.
    auto *box = new Kit::TapArea(parent, 0);
    box->setObjectName(objectName);
    box->setLook(Kit::Card::Look::Inset);
    box->setRadius(8);
    box->setPadding(10, 0);
    box->setFixedHeight(Kit::FormField::denseHeight);
    auto *row = new QHBoxLayout;
    *text = new Kit::Text(QString(), AppTheme::labelStrong, box);
    (*text)->setObjectName(objectName + QStringLiteral("Text"));
    (*text)->setWeight(600);
    // Stretch 1 on the text keeps the icon at the right end of the box.
    row->addWidget(*text, 1);
    row->addWidget(new Kit::Glyph(icon, QColor::fromRgba(AppTheme::textMuted), 18, box));
    box->column()->addLayout(row);
    return box;
}

// A fixed US English locale makes the chosen time read the same on every system locale.
const QLocale usLocale(QLocale::English, QLocale::UnitedStates);

} // namespace

// The widgets are built in order: title, patient box, doctor field, date and time, emergency
// switch, book button. updateBookAppointmentCard fills in their values.
void ReceptionDashboardView::buildBookAppointmentCard()
{
    bookingCard = new Kit::Card(board);
    bookingCard->setObjectName(QStringLiteral("bookingCard"));
    bookingCard->setRadius(14);
    bookingCard->setSpacing(6);
    QVBoxLayout *column = bookingCard->column();
    column->addWidget(new Kit::Text(QStringLiteral("Book Appointment"), AppTheme::cardTitle, bookingCard));
    column->addSpacing(6);
    column->addWidget(Kit::Text::wrapped(QStringLiteral("Patient"), AppTheme::caption, bookingCard));
    column->addWidget(buildPatientBox());
    column->addSpacing(6);

    doctorBox = new QComboBox;
    doctorBox->setObjectName(QStringLiteral("doctorBox"));
    doctorBox->setCursor(Qt::PointingHandCursor);
    // The placeholder shows while the current index is -1, which the update sets when no doctor is
    // chosen.
    doctorBox->setPlaceholderText(QStringLiteral("No doctors available"));
    column->addWidget(new Kit::FormField(QStringLiteral("Doctor"), doctorBox, bookingCard));
    // Qt emits activated only on a user's choice, so the programmatic index changes in the update
    // do not land here. The chosen id is stored as the selected doctor.
    connect(doctorBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            setSelectedValue(doctorBox->itemData(index).toString());
    });
    column->addSpacing(6);
    column->addLayout(buildDateTimeRow());
    column->addSpacing(8);
    column->addWidget(buildEmergencyToggle());
    column->addSpacing(8);

    bookButton = new Kit::Button(QStringLiteral("Book Appointment & Generate Token"), Kit::Button::Variant::Filled,
                                 Kit::Button::ButtonTone::Info, bookingCard);
    bookButton->setObjectName(QStringLiteral("bookButton"));
    column->addWidget(bookButton);
    // Every click starts a booking; bookAppointment itself drops clicks while one is running.
    connect(bookButton, &QPushButton::clicked, this, [this] { bookAppointment(); });
}

// The patient to book: a search hint until one is picked, then the patient with a tick.
QWidget *ReceptionDashboardView::buildPatientBox()
{
    auto *patientBox = new Kit::Card(bookingCard, 0);
    patientBox->setObjectName(QStringLiteral("patientBox"));
    patientBox->setColors(QColor::fromRgba(AppTheme::neutralSoft), QColor::fromRgba(AppTheme::border));
    patientBox->setRadius(8);
    patientBox->setPadding(10, 8);
    patientBox->setMinimumHeight(42);
    auto *patientRow = new QHBoxLayout;
    patientRow->setSpacing(8);
    patientBoxIcon = new Kit::Glyph(QStringLiteral("search"), QColor::fromRgba(AppTheme::textMuted), 18, patientBox);
    patientRow->addWidget(patientBoxIcon);
    patientBoxText = new Kit::Text(QString(), AppTheme::label, Kit::Tone::Muted, patientBox);
    patientBoxText->setObjectName(QStringLiteral("patientBoxText"));
    patientBoxText->setWordWrap(true);
    patientRow->addWidget(patientBoxText, 1);
    // The tick is hidden by the update until a patient is chosen.
    patientBoxCheck = new Kit::Glyph(QStringLiteral("check_circle"), QColor::fromRgba(AppTheme::primary), 18, patientBox);
    patientRow->addWidget(patientBoxCheck);
    patientBox->column()->addLayout(patientRow);
    return patientBox;
}

// The date and the optional time, side by side; each opens its picker.
QLayout *ReceptionDashboardView::buildDateTimeRow()
{
    auto *dateTime = new QHBoxLayout;
    dateTime->setSpacing(10);
    auto *dateColumn = new QVBoxLayout;
    dateColumn->setSpacing(6);
    dateColumn->addWidget(Kit::Text::wrapped(QStringLiteral("Date"), AppTheme::caption, bookingCard));
    dateBox = pickerBox(bookingCard, QStringLiteral("dateBox"), QStringLiteral("calendar_today"), &dateText);
    dateColumn->addWidget(dateBox);
    auto *timeColumn = new QVBoxLayout;
    timeColumn->setSpacing(6);
    timeColumn->addWidget(Kit::Text::wrapped(QStringLiteral("Time (Optional)"), AppTheme::caption, bookingCard));
    timeBox = pickerBox(bookingCard, QStringLiteral("timeBox"), QStringLiteral("access_time"), &timeText);
    timeColumn->addWidget(timeBox);
    // Equal stretch gives the date and the time half the row each.
    dateTime->addLayout(dateColumn, 1);
    dateTime->addLayout(timeColumn, 1);
    // Each click starts its picker coroutine; the view only changes once a value is picked.
    connect(dateBox, &Kit::TapArea::clicked, this, [this] { pickBookingDate(); });
    connect(timeBox, &Kit::TapArea::clicked, this, [this] { pickBookingTime(); });
    return dateTime;
}

QWidget *ReceptionDashboardView::buildEmergencyToggle()
{
    auto *emergencyRow = new Kit::Card(bookingCard, 0);
    emergencyRow->setObjectName(QStringLiteral("emergencyRow"));
    emergencyRow->setColors(QColor::fromRgba(ScreenTheme::Reception::emergencyTint),
                            QColor::fromRgba(ScreenTheme::Reception::emergencyBorder));
    emergencyRow->setRadius(8);
    emergencyRow->setPadding(10, 8);
    auto *emergencyLine = new QHBoxLayout;
    emergencyLine->setSpacing(10);
    emergencySwitch = new Kit::Switch(emergencyRow);
    emergencySwitch->setObjectName(QStringLiteral("emergencySwitch"));
    emergencySwitch->setOnColor(QColor::fromRgba(ScreenTheme::Reception::emergencyInk));
    emergencyLine->addWidget(emergencySwitch);
    auto *emergencyText = new Kit::Text(QStringLiteral("🚨 Mark as Emergency / Priority Token"), AppTheme::labelStrong, emergencyRow);
    emergencyText->setColor(QColor::fromRgba(ScreenTheme::Reception::emergencyInk));
    emergencyText->setWordWrap(true);
    emergencyLine->addWidget(emergencyText, 1);
    emergencyRow->column()->addLayout(emergencyLine);
    // The toggle records the flag and refreshes the view. The update then finds the switch already
    // matching and leaves it alone.
    connect(emergencySwitch, &QAbstractButton::toggled, this, [this](bool on) {
        emergency = on;
        refreshView();
    });
    return emergencyRow;
}

void ReceptionDashboardView::updateBookAppointmentCard(const QList<StaffUser> &doctors,
                                                       const std::optional<QString> &shownDoctor)
{
    // Patient box. A selection held in neither list shows like none.
    const PatientPtr patient = selectedPatientRecord();
    patientBoxIcon->setGlyph(patient ? QStringLiteral("person") : QStringLiteral("search"),
                             QColor::fromRgba(patient ? AppTheme::primary : AppTheme::textMuted));
    using DisplayText::isolated;
    patientBoxText->setText(patient ? QStringLiteral("%1 (UHID: %2)").arg(isolated(patient->name), isolated(patient->uhid))
                                    : QStringLiteral("Search and select patient first"));
    patientBoxText->setTextStyle(patient ? AppTheme::labelStrong : AppTheme::label);
    patientBoxText->setTone(patient ? Kit::Tone::Normal : Kit::Tone::Muted);
    patientBoxCheck->setVisible(bool(patient));

    // Doctor drop-down: entries rebuilt only when the active doctors change, so an open
    // list is not pulled away by an unrelated notify.
    QList<QPair<QString, QString>> entries;
    for (const StaffUser &d : doctors)
        entries.append({d.id, DisplayText::cleaned(d.doctorLabel())});
    {
        // The blocker keeps clear, addItem and setCurrentIndex from emitting the combo's signals
        // while it is being synced.
        const QSignalBlocker block(doctorBox);
        if (entries != doctorEntries) {
            doctorBox->clear();
            for (const auto &[id, label] : entries)
                doctorBox->addItem(label, id);
            doctorEntries = entries;
        }
        // The index is -1 when no doctor is shown or the id is not in the list, which leaves the
        // combo showing its placeholder.
        const int index = shownDoctor ? doctorBox->findData(*shownDoctor) : -1;
        if (doctorBox->currentIndex() != index)
            doctorBox->setCurrentIndex(index);
    }
    // With no doctors the combo is disabled and shows its placeholder.
    doctorBox->setEnabled(!entries.isEmpty());

    dateText->setText(Format::dateDdMmYyyy(bookingDateValue));
    // "--:--" marks that no time was chosen, since the time is optional.
    timeText->setText(bookingTimeValue ? usLocale.toString(*bookingTimeValue, QLocale::ShortFormat) : QStringLiteral("--:--"));
    // The blocker stops setChecked from reaching the toggled handler, which would call refreshView
    // again from inside this update.
    if (emergencySwitch->isChecked() != emergency) {
        const QSignalBlocker block(emergencySwitch);
        emergencySwitch->setChecked(emergency);
        emergencySwitch->update();
    }
    // The button shows busy for as long as a booking request runs.
    bookButton->setBusy(booking);
}

std::optional<QString> ReceptionDashboardView::shownDoctorId() const
{
    // The shown doctor is derived from the active doctors and the stored choice by
    // StaffUser::bookingDoctorId, not read from the combo.
    return StaffUser::bookingDoctorId(clinic()->activeDoctors(), selectedDoctor);
}

void ReceptionDashboardView::setSelectedValue(const QString &doctorId)
{
    selectedDoctor = doctorId;
    refreshView();
}

QCoro::Task<> ReceptionDashboardView::pickBookingDate()
{
    // Without an overlay host no picker can open, so the date stays as it was.
    OverlayHost *overlays = ctx->overlays();
    if (!overlays)
        co_return;
    QPointer<ReceptionDashboardView> self(this);
    const QDate initial = bookingDateValue.date();
    const QDate first = firstBookingDate();
    // The picker's allowed range runs from firstBookingDate to lastBookingDate, the latter
    // computed from today.
    const QDate last = lastBookingDate(QDate::currentDate());
    const PickerStyle style = pickerTheme();
    auto picking = Pickers::pickDate(overlays, initial, first, last, style);
    const std::optional<QDate> picked = co_await std::move(picking);
    // A cancelled picker (no value) or a destroyed view leaves the date unchanged.
    if (!self || !picked)
        co_return;
    // Only the day is kept, at midnight; the time of day lives separately in bookingTimeValue.
    bookingDateValue = QDateTime(*picked, QTime(0, 0));
    refreshView();
}

QCoro::Task<> ReceptionDashboardView::pickBookingTime()
{
    OverlayHost *overlays = ctx->overlays();
    if (!overlays)
        co_return;
    QPointer<ReceptionDashboardView> self(this);
    // The picker opens on the chosen time, or on the current time when none has been chosen.
    const QTime initial = bookingTimeValue.value_or(QTime::currentTime());
    const PickerStyle style = pickerTheme();
    auto picking = Pickers::pickTime(overlays, initial, style);
    const std::optional<QTime> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    bookingTimeValue = *picked;
    refreshView();
}

QCoro::Task<> ReceptionDashboardView::bookAppointment()
{
    // A second press while a booking runs does nothing.
    if (booking)
        co_return;
    if (!selectedPatient) {
        showToast(QStringLiteral("Select Patient"), QStringLiteral("Please select or search a patient first!"), false);
        co_return;
    }
    ClinicProvider *c = clinic();
    PatientPtr patient;
    // The selection holds only an id, so the record is looked up in the provider's patient list.
    for (const PatientPtr &p : c->patients()) {
        if (p && p->id == *selectedPatient) {
            patient = p;
            break;
        }
    }
    if (!patient) {
        // A refresh may have dropped the patient picked from the search; put it back so
        // the provider can show the booking at once.
        for (const PatientPtr &p : results) {
            if (p && p->id == *selectedPatient) {
                patient = p;
                c->rememberPatient(p);
                break;
            }
        }
    }
    // The id matches neither the provider's patients nor the search results.
    if (!patient) {
        showToast(QStringLiteral("Error"), QStringLiteral("Selected patient not found."), false);
        co_return;
    }

    // Doctor and emergency are read before the await, so changes made while the request runs do
    // not alter this booking.
    const std::optional<QString> doctor = shownDoctorId();
    const bool asEmergency = emergency;
    // Setting booking and refreshing shows the button busy and makes further presses return at the
    // top.
    booking = true;
    refreshView();
    QPointer<ReceptionDashboardView> self(this);
    WriteResult booked;
    try {
        const QString patientId = patient->id;
        auto bookingTask = c->bookAppointment(patientId, asEmergency, doctor);
        booked = co_await std::move(bookingTask);
    } catch (...) {
        booked = WriteResult();
    }
    if (!self)
        co_return;
    // The flag is cleared before either branch, so the button is usable again after a failure too.
    booking = false;
    if (!booked) {
        // The patient, the emergency flag and the time stay for another try.
        showToast(QStringLiteral("Booking Failed"), booked.messageOr(QStringLiteral("Could not book appointment.")), false);
        refreshView();
        co_return;
    }
    // The WhatsApp half only when the server says the message went.
    showToast(QStringLiteral("Appointment Booked! 🎉"),
              booked.unconfirmed() ? booked.message
                                   : QStringLiteral("Token generated for ") + DisplayText::isolated(patient->name)
                                         + (booked.whatsAppSent() ? QStringLiteral(". WhatsApp notification sent!") : QStringLiteral(".")),
              true);
    // Patient, emergency flag and time are cleared for the next booking; the doctor and the date
    // stay.
    selectedPatient.reset();
    emergency = false;
    bookingTimeValue.reset();
    refreshView();
}

void ReceptionDashboardView::buildAppointmentsCard()
{
    queueCard = new Kit::Card(board);
    queueCard->setObjectName(QStringLiteral("queueCard"));
    queueCard->setRadius(14);
    // Room for the whole table beside the search card, its scroll bar included.
    queueCard->setPadding(12);
    auto *titleRow = new QHBoxLayout;
    auto *title = new Kit::Text(QStringLiteral("Today's Appointments Queue"), AppTheme::cardTitle, queueCard);
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    // The small blue pill with the count.
    auto *total = new Kit::Card(queueCard, 0);
    total->setColors(QColor::fromRgba(ScreenTheme::Reception::queueTotalTint), QColor());
    total->setRadius(10);
    total->setPadding(10, 3);
    queueTotal = new Kit::Text(QString(), AppTheme::caption, total);
    queueTotal->setObjectName(QStringLiteral("queueTotal"));
    queueTotal->setColor(QColor::fromRgba(ScreenTheme::Reception::queueTotalInk));
    total->column()->addWidget(queueTotal);
    titleRow->addWidget(total, 0, Qt::AlignVCenter);
    queueCard->column()->addLayout(titleRow);
    // ReceptionQueue builds the list; updateAppointmentsCard fills its model.
    queueList = ReceptionQueue::makeList(queueCard);
    queueCard->column()->addWidget(queueList);
}

void ReceptionDashboardView::updateAppointmentsCard()
{
    // All of the provider's appointments are taken, so the total counts every status.
    const QList<AppointmentPtr> &queue = clinic()->appointments();
    queueTotal->setText(QString::number(queue.size()) + QStringLiteral(" Total"));
    // The rows are handed to the model that ReceptionQueue attached to the list.
    ReceptionQueue::modelOf(queueList)->setRows(queue);
}
