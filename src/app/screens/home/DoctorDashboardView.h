#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/Appointment.h"
#include "models/Patient.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>

class DoctorDeskStore;
class QGridLayout;
class QLabel;
class QLayout;

namespace Kit {
class Pill;
class RowList;
class StatTile;
template<typename T>
class RowModel;
} // namespace Kit

// The doctor's home body under the dashboard's bar: four counters of the branch, six tiles
// that open the doctor's tools, and the live queue where a waiting token is called to the
// cabin ("Approve") and a token in the cabin is consulted. It reads the clinic state only.
class DoctorDashboardView : public ScreenPage
{
    Q_OBJECT
public:
    explicit DoctorDashboardView(AppContext *ctx, QWidget *parent = nullptr);

    struct Counts
    {
        int totalPatients = 0;      // loaded patients, not the server's statistic
        int todaysAppointments = 0; // every entry, whatever its status
        int waiting = 0;            // "pending" or "approved"
        int consulted = 0;          // "consulted" or "completed"
    };
    static Counts countsOf(const QList<PatientPtr> &patients, const QList<AppointmentPtr> &appointments);
    // The queue's rows: "pending" or "approved" (exact), in the provider's order.
    static QList<AppointmentPtr> queueOf(const QList<AppointmentPtr> &appointments);
    // 6 columns above 900 px, 3 above 600, else 2.
    static int tileColumns(int width);
    // Four counters in a row; two rows of two on a narrow window, so each stays readable.
    static int metricColumns(int width);
    static constexpr int narrowBelow = 700;
    static constexpr int oneMetricBelow = 350;

    static constexpr int sideMargin = 24;
    static constexpr int maxWidth = 1400;

    Kit::StatTile *metric(int index) const { return metrics.value(index); }
    QWidget *tile(int index) const { return tiles.value(index); }
    int gridColumns() const { return columns; }
    Kit::RowList *queueList() const { return list; }
    QString waitingBadge() const;

    // Books a visit for a patient without a token, calls it to the cabin and opens its
    // consultation; the direct-prescription dialog hands its chosen patient here.
    QCoro::Task<> startDirectPrescription(PatientPtr patient);
    void openDirectPrescription();

protected:
    void onFirstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildMetrics();
    QWidget *buildQuickAccess();
    QLayout *buildQueueHead();
    QWidget *buildQueue();
    void rebuild();
    void placeTiles();
    QCoro::Task<> approve(QString appointmentId);
    // A row whose Approve call runs is busy only while it still waits: once marked approved,
    // its Consult can be used at once.
    void markApproving();
    void showToast(const QString &title, const QString &message, bool success);

    QList<Kit::StatTile *> metrics;
    QList<QWidget *> tiles;
    QGridLayout *grid = nullptr;
    int columns = 0;
    QGridLayout *metricGrid = nullptr;
    int metricCols = 0;
    Kit::Pill *badge = nullptr;
    Kit::RowList *list = nullptr;
    Kit::RowModel<AppointmentPtr> *model = nullptr;
    DoctorDeskStore *desk = nullptr;
    QSet<QString> approving; // the visits whose Approve call runs
};
