/*
 * Maps each Route to one RouteInfo line: the page's class name, a fixed title, the records it
 * requires, a builder and an optional title function. The table is a function-local static built
 * on the first call. lineOf finds a line by the enumerator's integer value, so the lines must stay
 * in enumeration order. title prefers a line's titleFor over its fixed title. build checks the
 * required records, warns and returns null when one is missing, and otherwise builds the page and
 * names it after its class if it has no name yet.
 */
#include "root/Routes.h"

#include "root/MainLayout.h"
#include "navigation/Roles.h"

#include "screens/admin/ManageBranchesScreen.h"
#include "screens/admin/ManageStaffScreen.h"
#include "screens/admin/ManageSymptomsScreen.h"
#include "screens/admin/WhatsappSettingsScreen.h"
#include "screens/auth/SplashScreen.h"
#include "screens/closing/DailyClosingReportsScreen.h"
#include "screens/closing/DailyClosingScreen.h"
#include "screens/consultation/ConsultationScreen.h"
#include "screens/consultation/DiagnoseScreen.h"
#include "screens/courier/DeliveryDashboardScreen.h"
#include "screens/home/DashboardScreen.h"
#include "screens/home/LiveQueueScreen.h"
#include "screens/notifications/NotificationsScreen.h"
#include "screens/patients/PatientHistoryScreen.h"
#include "screens/patients/PatientProfileScreen.h"
#include "screens/patients/PatientsListScreen.h"
#include "screens/pharmacy/AllPrescriptionsScreen.h"
#include "screens/pharmacy/DispensedTodayScreen.h"
#include "screens/pharmacy/LivePrescriptionsScreen.h"
#include "screens/pharmacy/PharmacyDatewiseReportsScreen.h"
#include "screens/pharmacy/PharmacyOrdersScreen.h"
#include "screens/prescriptions/PrescriptionViewScreen.h"
#include "screens/reception/OutstandingDuesScreen.h"
#include "screens/reception/TodaysAppointmentsScreen.h"
#include "screens/reports/AdvancedReportsScreen.h"
#include "screens/reports/DatewiseReportsScreen.h"
#include "screens/reports/MyPrescriptionsScreen.h"

#include "LogCategory.h"

// The category of the warning that build logs when a record is missing.
HALVENOR_LOG_CATEGORY(lcRoutes, "halvenor.root.routes")

using namespace Qt::StringLiterals;

namespace {

// A page that takes nothing but the context.
template <typename Screen>
QWidget *plain(AppContext *ctx, const RouteArgs &)
{
    // A template function converts to the plain function pointer RouteInfo::build expects; any
    // records in the args are ignored.
    return new Screen(ctx);
}

using R = RouteInfo;

// Finds the line by position: the enumerator's value is its index in the table.
const RouteInfo &lineOf(Route route)
{
    const QList<RouteInfo> &table = Routes::all();
    const auto index = qsizetype(route);
    // The assertion runs only in debug builds and catches a line placed out of enumeration order.
    Q_ASSERT(index >= 0 && index < table.size() && table.at(index).route == route);
    return table.at(index);
}

// Whether args carries every record the page needs.
bool satisfied(const RouteInfo &line, const RouteArgs &args)
{
    // Each flag that is set must have its pointer non-null. Flags combine: needs = NeedsPatient
    // (2) with a null args.patient gives false, and NoRecord (0) gives true whatever args holds.
    return !((line.needs & R::NeedsAppointment) && !args.appointment) && !((line.needs & R::NeedsPatient) && !args.patient)
        && !((line.needs & R::NeedsPrescription) && !args.prescription);
}

} // namespace

// One line per page. A screen's own work changes only its own line.
const QList<RouteInfo> &Routes::all()
{
    // The lambdas capture nothing, so they convert to the function pointers RouteInfo holds. Lines
    // given five values leave titleFor null and use their fixed title. SignIn passes
    // !restoreSession as skipAutoLogin. Home's title asks for the title of the role's own home
    // route with the same args. Dashboard's title comes from the bar of the view chosen for the
    // role. PrescriptionView's title comes from the prescription record.
    static const QList<RouteInfo> table{
        {Route::SignIn, u"SplashScreen"_s, u"Welcome Back"_s, R::NoRecord,
         [](AppContext *c, const RouteArgs &a) -> QWidget * { return new SplashScreen(c, !a.restoreSession); }},
        {Route::Home, u"MainLayout"_s, {}, R::NoRecord, plain<MainLayout>,
         [](const QString &role, const RouteArgs &a) { return Routes::title(Roles::of(role).home, role, a); }},
        {Route::Dashboard, u"DashboardScreen"_s, {}, R::NoRecord, plain<DashboardScreen>,
         [](const QString &role, const RouteArgs &) { return DashboardScreen::barFor(DashboardScreen::viewFor(role)).title; }},
        {Route::Notifications, u"NotificationsScreen"_s, u"Live Notifications"_s, R::NoRecord, plain<NotificationsScreen>},
        {Route::Diagnose, u"DiagnoseScreen"_s, u"Diagnose"_s, R::NoRecord, plain<DiagnoseScreen>},
        {Route::TodaysAppointments, u"TodaysAppointmentsScreen"_s, u"Branch Appointments"_s, R::NoRecord,
         plain<TodaysAppointmentsScreen>},
        {Route::LiveQueue, u"LiveQueueScreen"_s, u"Live Token Queue"_s, R::NoRecord, plain<LiveQueueScreen>},
        {Route::OutstandingDues, u"OutstandingDuesScreen"_s, u"Outstanding Dues"_s, R::NoRecord, plain<OutstandingDuesScreen>},
        {Route::PatientsList, u"PatientsListScreen"_s, u"Patients Directory"_s, R::NoRecord, plain<PatientsListScreen>},
        {Route::PatientProfile, u"PatientProfileScreen"_s, u"Patient Profile"_s, R::NeedsPatient,
         [](AppContext *c, const RouteArgs &a) -> QWidget * { return new PatientProfileScreen(c, a.patient); }},
        {Route::PatientHistory, u"PatientHistoryScreen"_s, u"Patient History"_s, R::NoRecord, plain<PatientHistoryScreen>},
        {Route::Consultation, u"ConsultationScreen"_s, u"Current Visit & Prescription"_s, R::NeedsAppointment,
         [](AppContext *c, const RouteArgs &a) -> QWidget * { return new ConsultationScreen(c, a.appointment); }},
        {Route::PrescriptionView, u"PrescriptionViewScreen"_s, u"Prescription #"_s, R::NeedsPrescription,
         [](AppContext *c, const RouteArgs &a) -> QWidget * { return new PrescriptionViewScreen(c, a.prescription); },
         [](const QString &, const RouteArgs &a) { return PrescriptionViewScreen::titleFor(a.prescription); }},
        {Route::PharmacyOrders, u"PharmacyOrdersScreen"_s, u"Pharmacy Dashboard"_s, R::NoRecord, plain<PharmacyOrdersScreen>},
        {Route::LivePrescriptions, u"LivePrescriptionsScreen"_s, u"Live Prescriptions"_s, R::NoRecord,
         plain<LivePrescriptionsScreen>},
        {Route::DispensedToday, u"DispensedTodayScreen"_s, u"Dispensed Today"_s, R::NoRecord, plain<DispensedTodayScreen>},
        {Route::AllPrescriptions, u"AllPrescriptionsScreen"_s, u"All Prescriptions"_s, R::NoRecord, plain<AllPrescriptionsScreen>},
        {Route::PharmacyDatewiseReports, u"PharmacyDatewiseReportsScreen"_s, u"Datewise Report"_s, R::NoRecord,
         plain<PharmacyDatewiseReportsScreen>},
        {Route::DeliveryDashboard, u"DeliveryDashboardScreen"_s, u"Courier Dispatch Dashboard"_s, R::NoRecord,
         plain<DeliveryDashboardScreen>},
        {Route::MyPrescriptions, u"MyPrescriptionsScreen"_s, u"My Prescriptions"_s, R::NoRecord, plain<MyPrescriptionsScreen>},
        {Route::DatewiseReports, u"DatewiseReportsScreen"_s, u"Clinical Consultation Analytics"_s, R::NoRecord,
         plain<DatewiseReportsScreen>},
        {Route::DailyClosing, u"DailyClosingScreen"_s, u"Daily Closing"_s, R::NoRecord, plain<DailyClosingScreen>},
        {Route::AdvancedReports, u"AdvancedReportsScreen"_s, u"Admin Advanced Analytics & Reports"_s, R::NoRecord,
         plain<AdvancedReportsScreen>},
        {Route::DailyClosingReports, u"DailyClosingReportsScreen"_s, u"Daily Closing Reports"_s, R::NoRecord,
         plain<DailyClosingReportsScreen>},
        {Route::ManageBranches, u"ManageBranchesScreen"_s, u"Manage Clinic Branches"_s, R::NoRecord, plain<ManageBranchesScreen>},
        {Route::ManageStaff, u"ManageStaffScreen"_s, u"Manage Staff & Doctors"_s, R::NoRecord, plain<ManageStaffScreen>},
        {Route::ManageSymptoms, u"ManageSymptomsScreen"_s, u"Symptoms Master Directory"_s, R::NoRecord, plain<ManageSymptomsScreen>},
        {Route::WhatsappSettings, u"WhatsappSettingsScreen"_s, u"WhatsApp Configuration"_s, R::NoRecord,
         plain<WhatsappSettingsScreen>},
    };
    // The static outlives every caller, so handing back a reference to it is sound.
    return table;
}

QString Routes::title(Route route, const QString &role, const RouteArgs &args)
{
    const RouteInfo &line = lineOf(route);
    // Notifications has no titleFor, so it returns "Live Notifications" for any role. Home has
    // one, so its title follows whichever route Roles::of(role).home names.
    return line.titleFor ? line.titleFor(role, args) : line.title;
}

QWidget *Routes::build(Route route, AppContext *ctx, const RouteArgs &args)
{
    const RouteInfo &line = lineOf(route);
    // Checked before the builder runs because the builders pass a.patient, a.appointment or
    // a.prescription straight to the screen's constructor.
    if (!satisfied(line, args)) {
        // noquote prints the class name without quotation marks.
        qCWarning(lcRoutes).noquote() << "Routes.build:" << line.name << "needs a record it was not given";
        return nullptr;
    }
    QWidget *page = line.build(ctx, args);
    // A builder may return null, hence the test. The name is set only when empty, so a screen that
    // names itself keeps its own name.
    if (page && page->objectName().isEmpty())
        page->setObjectName(line.name);
    return page;
}
