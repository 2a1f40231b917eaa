#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/Appointment.h"
#include "models/Patient.h"
#include "screens/patients/VisitHistoryViews.h"

#include <QPointer>

class DoctorDeskStore;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
namespace Kit {
class Avatar;
class Button;
class Card;
class TapArea;
class Text;
}

// One patient's card: who they are, visits and dues, quick actions (call, WhatsApp, history,
// reports, edit), the reports and photos, the medical history, and a consultation at once.
// It shows the record it was opened with, which only its own edit dialog changes.
class PatientProfileScreen : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int wideFrom = 800;
    static constexpr int widest = 1352; // the content of the wide layout, at most

    PatientProfileScreen(AppContext *ctx, PatientPtr patient, QWidget *parent = nullptr);

    const PatientPtr &patient() const { return shown; }
    bool isWide() const { return wide; }
    // Failure words of "Consult Now", before the server's own.
    static inline const QString consultFailed = QStringLiteral("Could not start the consultation.");

    void call();
    void chat();
    void openHistory();
    void openReports();
    void openEditDialog();
    // Books a visit for the patient, calls it in and opens its consultation: the consultation
    // is saved against a visit the server knows.
    QCoro::Task<> consultNow();

    Kit::Avatar *avatar() const { return initialsAvatar; }
    Kit::TapArea *action(const QString &label) const;
    DesktopHistoryCard *historyCard() const { return history; }
    Kit::Text *detailValue(const QString &label) const;
    Kit::Button *consultButton() const { return consult; }

private:
    Kit::Card *buildHeader();
    Kit::Card *buildDetails();
    QHBoxLayout *buildFigures();
    void buildButtons(QVBoxLayout *column);
    void arrange(int width);
    void showPatient();
    QCoro::Task<> editPatient();

    PatientPtr shown;
    bool wide = false;
    bool arranged = false;
    QWidget *columns;
    QBoxLayout *columnsLayout;
    QWidget *left;
    QPointer<DesktopHistoryCard> history;
    Kit::Avatar *initialsAvatar;
    Kit::Text *name;
    Kit::Text *uhid;
    QList<Kit::TapArea *> actions;
    QHash<QString, Kit::Text *> details;
    Kit::Text *visits;
    Kit::Text *dues;
    Kit::Button *historyButton;
    Kit::Button *reportsButton;
    Kit::Button *consult;
    DoctorDeskStore *desk;
};
