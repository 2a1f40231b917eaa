#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/Models.h"
#include "toolkit/Pickers.h"

#include <QDate>
#include <QDateTime>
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
class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QVBoxLayout;

namespace Kit {
class Button;
class Card;
class FormField;
class Glyph;
class RowList;
class StatTile;
class Switch;
class TapArea;
class Text;
} // namespace Kit

// The colours of the booking card's date picker: the light scheme on the brand green.
PickerStyle pickerTheme();

// The working page of the reception role: today's figures, the patient search with its
// registration form, the booking card and today's queue. Built once; every provider
// notify and every change of its own values updates the cards in place. A page body of
// the kit without a bar (the dashboard's top bar is over it).
class ReceptionDashboardView : public ScreenPage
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
    bool hasSearched() const { return searched; }
    const QList<PatientPtr> &searchResults() const { return results; }
    const QString &searchedMobile() const { return lastSearch; }
    const QString &selectedGender() const { return gender; }
    bool isWide() const { return wide; }

protected:
    void onFirstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Layout
    void buildSummaryCard();
    void buildQuickSearchCard();
    QWidget *buildSearchLine();
    QWidget *buildResultsPanel();
    QWidget *buildNotFoundNotice();
    QWidget *buildSelectedPanel();
    void buildRegisterForm(QVBoxLayout *into);
    void buildBookAppointmentCard();
    QWidget *buildPatientBox();
    QLayout *buildDateTimeRow();
    QWidget *buildEmergencyToggle();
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

    // The column the cards are arranged in (one or two columns by width).
    QWidget *board = nullptr;

    // Today's Summary
    Kit::Card *summaryCard = nullptr;
    QGridLayout *summaryGrid = nullptr;
    QList<Kit::StatTile *> summaryBoxes;

    // Quick Patient Search
    Kit::Card *searchCard = nullptr;
    QLineEdit *searchField = nullptr;
    Kit::Button *searchButton = nullptr;
    QWidget *resultsPanel = nullptr;
    QVBoxLayout *resultRowsColumn = nullptr;
    struct ResultRow
    {
        Kit::Card *row;
        Kit::Text *name;
        Kit::Text *details;
        Kit::Button *select;
        PatientPtr patient;
    };
    QList<ResultRow> resultRows;
    Kit::Card *notFoundNotice = nullptr;
    Kit::Card *selectedPanel = nullptr;
    Kit::Text *selectedLine = nullptr;
    Kit::Text *selectedUhid = nullptr;
    QWidget *selectedAddressRow = nullptr;
    Kit::Text *selectedAddress = nullptr;
    QWidget *registerForm = nullptr;
    QLineEdit *nameField = nullptr;
    QLineEdit *mobileField = nullptr;
    QLineEdit *ageField = nullptr;
    QComboBox *genderBox = nullptr;
    QLineEdit *addressField = nullptr;
    QLineEdit *uhidField = nullptr;
    Kit::Button *registerButton = nullptr;

    // Book Appointment
    Kit::Card *bookingCard = nullptr;
    Kit::Glyph *patientBoxIcon = nullptr;
    Kit::Text *patientBoxText = nullptr;
    Kit::Glyph *patientBoxCheck = nullptr;
    QComboBox *doctorBox = nullptr;
    QList<QPair<QString, QString>> doctorEntries; // id, label
    Kit::TapArea *dateBox = nullptr;
    Kit::Text *dateText = nullptr;
    Kit::TapArea *timeBox = nullptr;
    Kit::Text *timeText = nullptr;
    Kit::Switch *emergencySwitch = nullptr;
    Kit::Button *bookButton = nullptr;

    // Today's Appointments Queue
    Kit::Card *queueCard = nullptr;
    Kit::Text *queueTotal = nullptr;
    Kit::RowList *queueList = nullptr;
};
