#pragma once

#include "models/Appointment.h"
#include "models/Patient.h"
#include "models/Prescription.h"

#include <QList>
#include <QString>

class AppContext;
class QWidget;

// Every page of every role, built pages and placeholders alike. Pages are opened by route,
// never by class: `ctx->shell()->open(Route::PatientProfile, {.patient = p})`.
enum class Route {
    SignIn,       // SplashScreen: restore or the sign-in form
    Home,         // MainLayout: the signed-in role's home
    Dashboard,    // DashboardScreen: the role dashboard (a home body)
    Notifications,
    Diagnose,
    TodaysAppointments,
    LiveQueue,
    OutstandingDues,
    PatientsList,
    PatientProfile,     // needs .patient
    PatientHistory,
    Consultation,       // needs .appointment (its patient is the one consulted)
    PrescriptionView,   // needs .prescription
    PharmacyOrders,
    LivePrescriptions,
    DispensedToday,
    AllPrescriptions,
    PharmacyDatewiseReports,
    DeliveryDashboard,
    MyPrescriptions,
    DatewiseReports,
    DailyClosing,
    AdvancedReports,
    DailyClosingReports,
    ManageBranches,
    ManageStaff,
    ManageSymptoms,
    WhatsappSettings,
};

// The records a page is opened with. A page that needs another record adds a field here.
struct RouteArgs
{
    AppointmentPtr appointment;
    PatientPtr patient;
    PrescriptionPtr prescription;
    // SignIn only: try the saved session first (at start); otherwise the form shows at once.
    bool restoreSession = false;
};

// One line of the route table.
struct RouteInfo
{
    enum Need { NoRecord = 0, NeedsAppointment = 1, NeedsPatient = 2, NeedsPrescription = 4 };

    Route route;
    QString name;  // the page's class name, also its objectName
    QString title; // what its bar shows; empty where the branch picker stands instead
    int needs;     // Need flags: records the page cannot be built without
    QWidget *(*build)(AppContext *ctx, const RouteArgs &args);
    // When the title depends on the record or the role; null: `title` as it stands.
    QString (*titleFor)(const QString &role, const RouteArgs &args) = nullptr;
};

namespace Routes {

// The table, in the order of the enumeration.
const QList<RouteInfo> &all();
const RouteInfo &info(Route route);

// The title the page shows when opened with args while role is signed in.
QString title(Route route, const QString &role, const RouteArgs &args = {});
// Whether args carries every record the page needs.
bool satisfied(Route route, const RouteArgs &args);

// Builds the page without showing it; null (and a warning) when a needed record is missing.
// Screens open pages through Shell::open; this is for the shell and the layout's bodies.
QWidget *build(Route route, AppContext *ctx, const RouteArgs &args = {});

} // namespace Routes
