/*
 * Declares a QWidget-based PlaceholderPage that keeps a title string and an optional TopNavbar
 * pointer, plus the screen classes derived from it. Each derived screen has a single constructor
 * that takes only the context and an optional parent. That single argument is what lets the route
 * table build them through plain<Screen>, which calls new Screen(ctx). The screens are grouped by
 * family: consultation and front desk, pharmacy and courier, and then reports, closing and
 * administration. The shell screens come in through the two includes instead of being declared
 * here.
 */
#pragma once

#include <QWidget>

#include "widgets/TopNavbar.h"

class AppContext;

// Screens whose content is not written yet: each is already a page with its own bar
// and title, so every road to it works. The class that builds a screen replaces its
// line here.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    // A page under a TopNavbar.
    PlaceholderPage(AppContext *ctx, const QString &name, const TopNavbar::Options &bar, QWidget *parent = nullptr);
    // A page under a plain white bar with a back arrow (the master screens have no TopNavbar).
    PlaceholderPage(AppContext *ctx, const QString &name, const QString &plainTitle, QWidget *parent = nullptr);

    // Returns the stored title as it was set.
    QString title() const { return pageTitle; }
    // Callers must test for null before using it, because the plain-title page has no TopNavbar.
    TopNavbar *navbar() const { return bar; }

private:
    void addBody();
    QString pageTitle;
    // Starts null, and navbar() hands it back unchanged.
    TopNavbar *bar = nullptr;
};

// Shell
#include "screens/DashboardScreen.h"
#include "screens/NotificationsScreen.h"

// Consultation and front desk
class DiagnoseScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    // Built with no parent by plain<DiagnoseScreen>, so whoever shows the page takes it into a
    // widget tree.
    explicit DiagnoseScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class TodaysAppointmentsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit TodaysAppointmentsScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class LiveQueueScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit LiveQueueScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class OutstandingDuesScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit OutstandingDuesScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class PatientsListScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit PatientsListScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class PatientHistoryScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit PatientHistoryScreen(AppContext *ctx, QWidget *parent = nullptr);
};

// Pharmacy and courier
class PharmacyOrdersScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    // The same context-only constructor as the front-desk screens; any records in the route args
    // never reach it.
    explicit PharmacyOrdersScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class DeliveryDashboardScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DeliveryDashboardScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class LivePrescriptionsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit LivePrescriptionsScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class DispensedTodayScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DispensedTodayScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class AllPrescriptionsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit AllPrescriptionsScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class PharmacyDatewiseReportsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit PharmacyDatewiseReportsScreen(AppContext *ctx, QWidget *parent = nullptr);
};

// Reports, closing and administration
class WhatsappSettingsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    // The route table gives this screen the title "WhatsApp Configuration"; a different title set
    // inside the page would not change what Routes::title reports.
    explicit WhatsappSettingsScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class DailyClosingScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DailyClosingScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class MyPrescriptionsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit MyPrescriptionsScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class DatewiseReportsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DatewiseReportsScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class AdvancedReportsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit AdvancedReportsScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class DailyClosingReportsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DailyClosingReportsScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class ManageBranchesScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit ManageBranchesScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class ManageStaffScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit ManageStaffScreen(AppContext *ctx, QWidget *parent = nullptr);
};

class ManageSymptomsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    // The last placeholder. Routes.cpp reaches it through its own header path, so the class must
    // stay declared under the name the table uses.
    explicit ManageSymptomsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
