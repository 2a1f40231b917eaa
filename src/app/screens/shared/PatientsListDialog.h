#pragma once

#include "models/Appointment.h"
#include "models/Patient.h"
#include "toolkit/CardFrame.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class AppContext;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// Opens the list behind one of the day figures ("New Patients", "Today's Visits", "Waiting in
// Queue", "Consulted Today") over the current page and returns at once. A tap outside closes it.
void showPatientsListDialog(AppContext *ctx, const QString &title);

// One record of the list: avatar, three lines and a badge; a patient's address strip or, for a
// waiting or called-in appointment, "Start Consultation".
class PatientDialogRow : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QRgb accent;
        QRgb badgeColor;
        QString badge;
        QString icon;
        QString title;
        QString second;
        QString third;
        QString address;           // patient rows
        AppointmentPtr appointment; // appointment rows
        QString status;
    };
    explicit PatientDialogRow(const Content &content, QWidget *parent = nullptr);

    const Content &content() const { return c; }
    QPushButton *consultButton() const { return consult; }
    QWidget *addressStrip() const { return addressBox; }

signals:
    void consultRequested(AppointmentPtr appointment);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Content c;
    QPushButton *consult = nullptr;
    QWidget *addressBox = nullptr;
};

// The dialog card. It reads the provider's lists when it opens and after each day choice; it
// does not follow later changes.
class PatientsListDialog : public CardFrame
{
    Q_OBJECT
public:
    static inline const QString newPatients = QStringLiteral("New Patients");
    static inline const QString todaysVisits = QStringLiteral("Today's Visits");
    static inline const QString waitingInQueue = QStringLiteral("Waiting in Queue");
    static inline const QString consultedToday = QStringLiteral("Consulted Today");
    static constexpr int maxWidth = 500;
    static constexpr int maxHeight = 620;

    // Pushes the consultation of an appointment as a new page over the current one.
    static void openConsultation(AppContext *ctx, const AppointmentPtr &appointment);

    // "n registered patients", "n appointments today", "... on 05 Mar" and so on.
    static QString subtitleFor(const QString &title, int count, const std::optional<QDate> &day);
    static QString assetFor(const QString &title);
    static QRgb accentFor(const QString &title);

    PatientsListDialog(AppContext *ctx, const QString &title, QWidget *parent = nullptr);

    QString title() const { return cardTitle; }
    std::optional<QDate> chosenDay() const { return day; }
    void setChosenDay(const QDate &d);
    QString subtitle() const;
    QList<PatientDialogRow *> rows() const { return rowWidgets; }
    QPushButton *calendarButton() const { return calendar; }
    QWidget *emptyState() const { return empty; }

    // Opens the date picker; a picked date filters the list, a cancel changes nothing.
    QCoro::Task<> pickDay();

    QSize sizeHint() const override;
    // The height is the rows' (see sizeHint), not what the layout would ask for.
    bool hasHeightForWidth() const override { return false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader(const QString &title);
    QWidget *buildBody();
    void rebuild();
    QList<PatientDialogRow::Content> contents() const;
    void startConsultation(const AppointmentPtr &appointment);

    AppContext *ctx;
    QString cardTitle;
    std::optional<QDate> day;
    QWidget *header = nullptr;
    QLabel *subtitleLabel = nullptr;
    QPushButton *calendar = nullptr;
    QStackedWidget *body = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *listWidget = nullptr;
    QVBoxLayout *listLayout = nullptr;
    QWidget *empty = nullptr;
    QList<PatientDialogRow *> rowWidgets;
};
