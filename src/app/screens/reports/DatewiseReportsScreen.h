#pragma once

#include "kit/DateRange.h"
#include "screens/shared/ScreenPage.h"
#include "models/DoctorReport.h"

#include <QCoroTask>

class DoctorReportStore;
class QBoxLayout;
class QGridLayout;
class QStackedWidget;
namespace Kit {
class Button;
class EmptyState;
class SectionState;
class StatTile;
class TabBar;
}

// The signed-in doctor's consultations and prescriptions over a range of days: the two
// counters and a tab of cards for each list; a consultation card opens that visit.
class DatewiseReportsScreen : public ScreenPage
{
    Q_OBJECT
public:
    explicit DatewiseReportsScreen(AppContext *ctx, QWidget *parent = nullptr);

    const Kit::DateRange &range() const { return days; }
    // A new range is fetched at once.
    void setRange(const Kit::DateRange &range);
    // From the first of this month to today, fetched again even when it is the range held.
    void resetRange();
    QCoro::Task<> fetchReport();
    // "Consultations" or "Prescriptions".
    void showTab(const QString &tab);
    QString tab() const;
    // Opens the consultation of a card, as its "View Details" does.
    void openConsultation(int index);

    DoctorReportStore *store() const { return reportStore; }
    Kit::Button *refreshButton() const { return refresh; }
    Kit::StatTile *assignedTile() const { return assigned; }
    Kit::StatTile *consultedTile() const { return consulted; }
    Kit::EmptyState *failure() const;
    Kit::TabBar *tabs() const { return tabBar; }
    // What the tab area shows: a tab's cards, the failure, or the section while it loads.
    QWidget *shownArea() const;
    QWidget *consultationsArea() const { return consultationsPage; }
    QWidget *prescriptionsArea() const { return prescriptionsPage; }

protected:
    void onFirstShown() override;

private:
    QWidget *buildPanel();
    QWidget *buildTabs();
    void arrange();
    void rebuild();
    void fillConsultations(const QList<DoctorConsultation> &list);
    void fillPrescriptions(const QList<DoctorPrescription> &list);
    QWidget *consultationCard(const DoctorConsultation &visit, int index, QWidget *parent);
    QWidget *prescriptionCard(const DoctorPrescription &rx, QWidget *parent);

    Kit::DateRange days;
    DoctorReportStore *reportStore = nullptr;
    QBoxLayout *panelRow = nullptr;
    QBoxLayout *tiles = nullptr;
    Kit::DateRangeField *rangeField = nullptr;
    Kit::Button *refresh = nullptr;
    Kit::StatTile *assigned = nullptr;
    Kit::StatTile *consulted = nullptr;
    Kit::TabBar *tabBar = nullptr;
    Kit::SectionState *section = nullptr;
    QStackedWidget *area = nullptr; // the two tabs' cards
    QWidget *consultationsPage = nullptr;
    QWidget *prescriptionsPage = nullptr;
    QGridLayout *consultationsGrid = nullptr;
    QGridLayout *prescriptionsGrid = nullptr;
    QList<DoctorConsultation> shownVisits;
    int columns = 0;
};
