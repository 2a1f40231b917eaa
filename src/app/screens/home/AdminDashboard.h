#pragma once

#include "screens/shared/ScreenPage.h"
#include "theme/AppTheme.h"
#include "theme/ScreenTheme.h"

#include <QList>
#include <QPointer>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QWidget>

class AppContext;
class ClinicProvider;
class QLabel;
class QPainter;
class QScrollArea;
class QVBoxLayout;

// The day's collection as a ring: cash in blue from twelve o'clock clockwise, online in
// green after it; a grey ring under both. With nothing collected, blue right half and
// green left half.
class DonutChartPainter
{
public:
    static constexpr QRgb cashColor = ScreenTheme::Admin::cash;
    static constexpr QRgb onlineColor = ScreenTheme::Admin::online;
    static constexpr QRgb trackColor = ScreenTheme::Admin::chartTrack;
    static constexpr qreal strokeWidth = 24;

    DonutChartPainter(double cashAmount, double onlineAmount) : cashAmount(cashAmount), onlineAmount(onlineAmount) {}

    // Draws into a canvas of the given size; the ring fills the square of its width.
    void paint(QPainter &painter, const QSizeF &size) const;

    double cashAmount;
    double onlineAmount;
};

// The donut and the total in its middle.
class AdminDonutChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int edge = 160;
    explicit AdminDonutChart(QWidget *parent = nullptr);
    void setAmounts(double cash, double online);
    double cash() const { return painter.cashAmount; }
    double online() const { return painter.onlineAmount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DonutChartPainter painter{0, 0};
};

// The home page of the admin role: five stat cards, the branch-wise table, the day's
// collection with its legend and the quick links. It fetches nothing; it shows what the
// clinic state holds and updates in place at every notify.
class AdminDashboardView : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 1200;

    explicit AdminDashboardView(AppContext *ctx, QWidget *parent = nullptr);
    ~AdminDashboardView() override;

    // The figures of the stat cards.
    struct Figures
    {
        int branches = 0;
        int doctors = 0;
        int patients = 0;
        int visits = 0;
        double collection = 0;
    };
    static Figures figuresOf(const ClinicProvider &clinic);

    // The screens the quick links open; each is created without values.
    enum class Link { ManageStaff, ManageBranches, ManageSymptoms, DailyClosingReports };
    void openLink(Link link);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStatCards(QVBoxLayout *into);
    void buildBranchWiseSummary(QVBoxLayout *into);
    void buildTodayCollectionChart(QVBoxLayout *into);
    void buildQuickLinks(QVBoxLayout *into);
    QWidget *buildStatCard(QRgb accent, const QString &icon, QRgb iconBackground, QRgb iconColor, const QString &label,
                           QLabel **value);
    QWidget *buildLegendItem(QRgb dot, const QString &label, QLabel **amount);
    QWidget *buildQuickLinkItem(const QString &asset, Link link, const QString &label);
    void refreshView();
    void updateBranchRows();
    void fitContent();

    AppContext *ctx;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QScrollArea *statRow = nullptr;

    QLabel *branchesValue = nullptr;
    QLabel *doctorsValue = nullptr;
    QLabel *patientsValue = nullptr;
    QLabel *visitsValue = nullptr;
    QLabel *collectionValue = nullptr;

    QVBoxLayout *branchRowsColumn = nullptr;
    struct BranchRow
    {
        QWidget *row;
        QLabel *name;
        QLabel *visits;
        QLabel *collection;
    };
    QList<BranchRow> branchRows;

    AdminDonutChart *donut = nullptr;
    QLabel *donutTotal = nullptr;
    QLabel *cashAmount = nullptr;
    QLabel *onlineAmount = nullptr;
};
