#pragma once

#include "models/Models.h"
#include "toolkit/Pickers.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class AppContext;
class ClinicProvider;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ReceptionBusyButton;
class ReceptionQueueTable;
class ReceptionSwitch;
class ReceptionTapFrame;

// The colours of the booking card's date picker: the light scheme on the brand green.
PickerStyle pickerTheme();

// The working page of the reception role: today's figures, the patient search with its
// registration form, the booking card and today's queue. Built once; every provider
// notify and every change of its own values updates the cards in place.
class ReceptionDashboardView : public QWidget
{
    Q_OBJECT
public:
    // Content at or above this width is laid out in two columns.
    static constexpr int wideBreakpoint = 850;
    static constexpr int maxContentWidth = 1200;

    explicit ReceptionDashboardView(AppContext *ctx, QWidget *parent = nullptr);
    ~ReceptionDashboardView() override;

    // The four summary figures, counted from the provider's lists.
    struct Summary
    {
        int newPatients = 0;
        int appointments = 0;
        int consulted = 0;
        int pending = 0;
    };
    static Summary summaryOf(const QList<PatientPtr> &patients, const QList<AppointmentPtr> &appointments,
                             QDate today);

    // The booking date picker's range: from 1 January 2020 to the later of 1 January 2030
    // and a year from today.
    static QDate firstBookingDate() { return QDate(2020, 1, 1); }
    static QDate lastBookingDate(QDate today);

    // A registered mobile number: exactly ten digits.
    static bool isMobileNumber(const QString &text);

    // Stores the doctor chosen in the drop-down and updates the view.
    void setSelectedValue(const QString &doctorId);

    // What the view holds, for whoever drives it.
    const std::optional<QString> &selectedPatientId() const { return selectedPatient; }
    const std::optional<QString> &selectedDoctorId() const { return selectedDoctor; }
    std::optional<QString> shownDoctorId() const;
    QDateTime bookingDate() const { return bookingDateValue; }
    std::optional<QTime> bookingTime() const { return bookingTimeValue; }
    bool isEmergency() const { return emergency; }
    bool isBusy() const { return busy; }
    bool isBooking() const { return booking; }
    bool hasSearched() const { return searched; }
    const QList<PatientPtr> &searchResults() const { return results; }
    bool showRegisterForm() const { return registerFormShown; }
    const QString &searchedMobile() const { return lastSearch; }
    const QString &selectedGender() const { return gender; }
    bool isWide() const { return wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Layout
    void buildSummaryCard();
    void buildQuickSearchCard();
    void buildRegisterForm(QVBoxLayout *into);
    void buildBookAppointmentCard();
    void buildAppointmentsCard();
    void fitContent();
    void arrange(bool wideLayout);
    void refreshView();

    // Cards updated in place
    void updateSummaryCard();
    void updateQuickSearchCard();
    void updateSelectedPanel(const PatientPtr &patient);
    void updateBookAppointmentCard(const QList<StaffUser> &doctors, const std::optional<QString> &shownDoctor);
    void updateAppointmentsCard();

    // Actions
    QCoro::Task<> search();
    void selectPatient(PatientPtr patient);
    void openRegisterForm();
    void clearForm();
    QCoro::Task<> registerPatient();
    QCoro::Task<> bookAppointment();
    QCoro::Task<> pickBookingDate();
    QCoro::Task<> pickBookingTime();
    void openPatientsList(const QString &title);
    void showToast(const QString &title, const QString &message, bool success);

    PatientPtr selectedPatientRecord() const;
    ClinicProvider *clinic() const;

    AppContext *ctx;

    // The view's values
    std::optional<QString> selectedPatient;
    std::optional<QString> selectedDoctor;
    QDateTime bookingDateValue;
    std::optional<QTime> bookingTimeValue;
    bool emergency = false;
    bool busy = false;
    bool booking = false;
    bool searched = false;
    QList<PatientPtr> results;
    bool registerFormShown = false;
    QString lastSearch;
    QString gender = QStringLiteral("Male");
    bool wide = true;
    bool arranged = false;

    // Page
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *contentColumn = nullptr;
    QHBoxLayout *columnsRow = nullptr;
    QVBoxLayout *leftColumn = nullptr;
    QVBoxLayout *rightColumn = nullptr;

    // Today's Summary
    QFrame *summaryCard = nullptr;
    QGridLayout *summaryGrid = nullptr;
    struct SummaryBox
    {
        ReceptionTapFrame *box;
        QLabel *figure;
    };
    QList<SummaryBox> summaryBoxes;

    // Quick Patient Search
    QFrame *searchCard = nullptr;
    QLineEdit *searchField = nullptr;
    ReceptionBusyButton *searchButton = nullptr;
    QWidget *resultsPanel = nullptr;
    QVBoxLayout *resultRowsColumn = nullptr;
    struct ResultRow
    {
        QWidget *row;
        QLabel *name;
        QLabel *details;
        QPushButton *select;
        PatientPtr patient;
    };
    QList<ResultRow> resultRows;
    QWidget *notFoundNotice = nullptr;
    QWidget *selectedPanel = nullptr;
    QLabel *selectedLine = nullptr;
    QLabel *selectedUhid = nullptr;
    QWidget *selectedAddressRow = nullptr;
    QLabel *selectedAddress = nullptr;
    QWidget *registerForm = nullptr;
    QLineEdit *nameField = nullptr;
    QLineEdit *mobileField = nullptr;
    QLineEdit *ageField = nullptr;
    QComboBox *genderBox = nullptr;
    QLineEdit *addressField = nullptr;
    QLineEdit *uhidField = nullptr;
    ReceptionBusyButton *registerButton = nullptr;

    // Book Appointment
    QFrame *bookingCard = nullptr;
    QLabel *patientBoxIcon = nullptr;
    QLabel *patientBoxText = nullptr;
    QLabel *patientBoxCheck = nullptr;
    QComboBox *doctorBox = nullptr;
    QList<QPair<QString, QString>> doctorEntries; // id, label
    ReceptionTapFrame *dateBox = nullptr;
    QLabel *dateText = nullptr;
    ReceptionTapFrame *timeBox = nullptr;
    QLabel *timeText = nullptr;
    ReceptionSwitch *emergencySwitch = nullptr;
    ReceptionBusyButton *bookButton = nullptr;

    // Today's Appointments Queue
    QFrame *queueCard = nullptr;
    QLabel *queueTotal = nullptr;
    ReceptionQueueTable *queueTable = nullptr;
};
