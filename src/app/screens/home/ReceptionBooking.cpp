// The reception dashboard's "Book Appointment" and "Today's Appointments Queue" cards.

#include "screens/home/ReceptionDashboard.h"

#include "AppContext.h"
#include "screens/home/ReceptionQueue.h"
#include "screens/home/ReceptionStyle.h"
#include "screens/home/ReceptionWidgets.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcReception)

using namespace ReceptionStyle;

namespace {

// A grey box with a text and an icon at its right end, for the date and time.
ReceptionTapFrame *pickerBox(QWidget *parent, const QString &objectName, const QString &icon, QLabel **text)
{
    auto *box = new ReceptionTapFrame(parent);
    box->setObjectName(objectName);
    box->setFixedHeight(38);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: #F8FAFC; border: 1px solid %2; border-radius: 8px; }")
                           .arg(objectName, AppTheme::css(AppTheme::border)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 0, 10, 0);
    *text = makeLabel(box, {}, 13, 600, AppTheme::textPrimary);
    (*text)->setObjectName(objectName + QStringLiteral("Text"));
    row->addWidget(*text, 1);
    row->addWidget(iconLabel(box, icon, grey, 18));
    return box;
}

const QLocale usLocale(QLocale::English, QLocale::UnitedStates);

} // namespace

void ReceptionDashboardView::buildBookAppointmentCard()
{
    bookingCard = makeCard(content, QStringLiteral("bookingCard"));
    auto *column = new QVBoxLayout(bookingCard);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    column->addWidget(makeLabel(bookingCard, QStringLiteral("Book Appointment"), 16, 700, AppTheme::textPrimary));
    column->addSpacing(6);

    column->addWidget(formLabel(bookingCard, QStringLiteral("Patient")));
    auto *patientBox = new QFrame(bookingCard);
    patientBox->setObjectName(QStringLiteral("patientBox"));
    patientBox->setMinimumHeight(42);
    patientBox->setStyleSheet(QStringLiteral("QFrame#patientBox { background: #F1F5F9; border: 1px solid %1; border-radius: 8px; }")
                                  .arg(AppTheme::css(AppTheme::border)));
    auto *patientRow = new QHBoxLayout(patientBox);
    patientRow->setContentsMargins(10, 8, 10, 8);
    patientRow->setSpacing(8);
    patientBoxIcon = iconLabel(patientBox, QStringLiteral("search"), AppTheme::textMuted, 18);
    patientRow->addWidget(patientBoxIcon);
    patientBoxText = makeLabel(patientBox, {}, 13, 500, AppTheme::textMuted);
    patientBoxText->setObjectName(QStringLiteral("patientBoxText"));
    patientBoxText->setWordWrap(true);
    patientRow->addWidget(patientBoxText, 1);
    patientBoxCheck = iconLabel(patientBox, QStringLiteral("check_circle"), green, 18);
    patientRow->addWidget(patientBoxCheck);
    column->addWidget(patientBox);
    column->addSpacing(6);

    column->addWidget(formLabel(bookingCard, QStringLiteral("Doctor")));
    doctorBox = new ReceptionComboBox(bookingCard);
    doctorBox->setObjectName(QStringLiteral("doctorBox"));
    doctorBox->setPlaceholderText(QStringLiteral("No doctors available"));
    doctorBox->setFixedHeight(38);
    doctorBox->setStyleSheet(comboCss());
    column->addWidget(doctorBox);
    connect(doctorBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            setSelectedValue(doctorBox->itemData(index).toString());
    });
    column->addSpacing(6);

    auto *dateTime = new QHBoxLayout;
    dateTime->setSpacing(10);
    auto *dateColumn = new QVBoxLayout;
    dateColumn->setSpacing(6);
    dateColumn->addWidget(formLabel(bookingCard, QStringLiteral("Date")));
    dateBox = pickerBox(bookingCard, QStringLiteral("dateBox"), QStringLiteral("calendar_today"), &dateText);
    dateColumn->addWidget(dateBox);
    auto *timeColumn = new QVBoxLayout;
    timeColumn->setSpacing(6);
    timeColumn->addWidget(formLabel(bookingCard, QStringLiteral("Time (Optional)")));
    timeBox = pickerBox(bookingCard, QStringLiteral("timeBox"), QStringLiteral("access_time"), &timeText);
    timeColumn->addWidget(timeBox);
    dateTime->addLayout(dateColumn, 1);
    dateTime->addLayout(timeColumn, 1);
    column->addLayout(dateTime);
    connect(dateBox, &ReceptionTapFrame::clicked, this, [this] { pickBookingDate(); });
    connect(timeBox, &ReceptionTapFrame::clicked, this, [this] { pickBookingTime(); });
    column->addSpacing(8);

    auto *emergencyRow = new QFrame(bookingCard);
    emergencyRow->setObjectName(QStringLiteral("emergencyRow"));
    emergencyRow->setStyleSheet(QStringLiteral("QFrame#emergencyRow { background: #FFEBEE; border: 1px solid #FFCDD2; border-radius: 8px; }"));
    auto *emergencyLine = new QHBoxLayout(emergencyRow);
    emergencyLine->setContentsMargins(10, 8, 10, 8);
    emergencyLine->setSpacing(10);
    emergencySwitch = new ReceptionSwitch(QColor::fromRgba(0xFFD32F2F), emergencyRow);
    emergencySwitch->setObjectName(QStringLiteral("emergencySwitch"));
    emergencyLine->addWidget(emergencySwitch);
    QLabel *emergencyText = makeLabel(emergencyRow, QStringLiteral("🚨 Mark as Emergency / Priority Token"), 13, 700, 0xFFD32F2F);
    emergencyText->setWordWrap(true);
    emergencyLine->addWidget(emergencyText, 1);
    column->addWidget(emergencyRow);
    connect(emergencySwitch, &QAbstractButton::toggled, this, [this](bool on) {
        emergency = on;
        refreshView();
    });
    column->addSpacing(8);

    bookButton = new ReceptionBusyButton(QStringLiteral("Book Appointment & Generate Token"), bookingCard);
    bookButton->setObjectName(QStringLiteral("bookButton"));
    bookButton->setStyleSheet(filledButtonCss(blue, 0xFFFFFFFF, 8, 14, 12));
    column->addWidget(bookButton);
    connect(bookButton, &QPushButton::clicked, this, [this] { bookAppointment(); });
}

void ReceptionDashboardView::updateBookAppointmentCard(const QList<StaffUser> &doctors,
                                                       const std::optional<QString> &shownDoctor)
{
    // Patient box. A selection held in neither list shows like none.
    const PatientPtr patient = selectedPatientRecord();
    patientBoxIcon->setPixmap(Icons::pixmap(patient ? QStringLiteral("person") : QStringLiteral("search"),
                                            QColor::fromRgba(patient ? green : AppTheme::textMuted), 18));
    patientBoxText->setText(patient ? QStringLiteral("%1 (UHID: %2)").arg(patient->name, patient->uhid)
                                    : QStringLiteral("Search and select patient first"));
    patientBoxText->setFont(AppTheme::font(13, patient ? 700 : 500));
    patientBoxText->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                      .arg(AppTheme::css(patient ? AppTheme::textPrimary : AppTheme::textMuted)));
    patientBoxCheck->setVisible(bool(patient));

    // Doctor drop-down: entries rebuilt only when the active doctors change, so an open
    // list is not pulled away by an unrelated notify.
    QList<QPair<QString, QString>> entries;
    for (const StaffUser &d : doctors)
        entries.append({d.id, d.doctorLabel()});
    {
        const QSignalBlocker block(doctorBox);
        if (entries != doctorEntries) {
            doctorBox->clear();
            for (const auto &[id, label] : entries)
                doctorBox->addItem(label, id);
            doctorEntries = entries;
        }
        const int index = shownDoctor ? doctorBox->findData(*shownDoctor) : -1;
        if (doctorBox->currentIndex() != index)
            doctorBox->setCurrentIndex(index);
    }
    doctorBox->setEnabled(!entries.isEmpty());

    dateText->setText(Format::dateDdMmYyyy(bookingDateValue));
    timeText->setText(bookingTimeValue ? usLocale.toString(*bookingTimeValue, QLocale::ShortFormat) : QStringLiteral("--:--"));
    if (emergencySwitch->isChecked() != emergency) {
        const QSignalBlocker block(emergencySwitch);
        emergencySwitch->setChecked(emergency);
        emergencySwitch->update();
    }
    bookButton->setBusy(booking);
    bookButton->setEnabled(!booking);
}

std::optional<QString> ReceptionDashboardView::shownDoctorId() const
{
    return StaffUser::bookingDoctorId(clinic()->activeDoctors(), selectedDoctor);
}

void ReceptionDashboardView::setSelectedValue(const QString &doctorId)
{
    selectedDoctor = doctorId;
    refreshView();
}

QCoro::Task<> ReceptionDashboardView::pickBookingDate()
{
    OverlayHost *overlays = ctx->overlays();
    if (!overlays)
        co_return;
    QPointer<ReceptionDashboardView> self(this);
    const QDate initial = bookingDateValue.date();
    const QDate first = firstBookingDate();
    const QDate last = lastBookingDate(QDate::currentDate());
    const PickerStyle style = pickerTheme();
    auto picking = Pickers::pickDate(overlays, initial, first, last, style);
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    bookingDateValue = QDateTime(*picked, QTime(0, 0));
    refreshView();
}

QCoro::Task<> ReceptionDashboardView::pickBookingTime()
{
    OverlayHost *overlays = ctx->overlays();
    if (!overlays)
        co_return;
    QPointer<ReceptionDashboardView> self(this);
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
    if (booking)
        co_return;
    if (!selectedPatient) {
        showToast(QStringLiteral("Select Patient"), QStringLiteral("Please select or search a patient first!"), false);
        co_return;
    }
    ClinicProvider *c = clinic();
    PatientPtr patient;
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
    if (!patient) {
        showToast(QStringLiteral("Error"), QStringLiteral("Selected patient not found."), false);
        co_return;
    }

    const std::optional<QString> doctor = shownDoctorId();
    const bool asEmergency = emergency;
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
    booking = false;
    if (booked)
        showToast(QStringLiteral("Appointment Booked! 🎉"),
                  QStringLiteral("Token generated for ") + patient->name + QStringLiteral(". WhatsApp notification sent!"), true);
    else
        showToast(QStringLiteral("Booking Failed"), QStringLiteral("Could not book appointment."), false);
    selectedPatient.reset();
    emergency = false;
    bookingTimeValue.reset();
    refreshView();
}

void ReceptionDashboardView::buildAppointmentsCard()
{
    queueCard = makeCard(content, QStringLiteral("queueCard"));
    auto *column = new QVBoxLayout(queueCard);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    QLabel *title = makeLabel(queueCard, QStringLiteral("Today's Appointments Queue"), 16, 700, AppTheme::textPrimary);
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    queueTotal = makeLabel(queueCard, {}, 11, 700, blue);
    queueTotal->setObjectName(QStringLiteral("queueTotal"));
    queueTotal->setStyleSheet(QStringLiteral("color: %1; background: #E3F2FD; border-radius: 10px; padding: 3px 10px;")
                                  .arg(AppTheme::css(blue)));
    titleRow->addWidget(queueTotal, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    queueTable = new ReceptionQueueTable(queueCard);
    column->addWidget(queueTable);
}

void ReceptionDashboardView::updateAppointmentsCard()
{
    const QList<AppointmentPtr> &queue = clinic()->appointments();
    queueTotal->setText(QString::number(queue.size()) + QStringLiteral(" Total"));
    queueTable->setAppointments(queue);
}
