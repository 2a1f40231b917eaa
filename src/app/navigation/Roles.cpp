/*
 * Holds the fixed description of each role that signs in, and finds the right one for a role text.
 * all() builds the table once, in the order of the sign-in tabs. of() normalises the text, maps
 * "delivery" to the courier and searches that table, falling back to one shared entry with an
 * empty key. Both return references to function-local statics, so callers may keep them for as
 * long as the program runs.
 */
#include "navigation/Roles.h"

using namespace Qt::StringLiterals;

namespace {

// Accent colours for the panel items; one page keeps one colour across roles, e.g. Daily Closing
// is slate for both doctor and pharmacy.
constexpr QRgb emerald = 0xFF10B981, blue = 0xFF2563EB, violet = 0xFF8B5CF6, rose = 0xFFE11D48, teal = 0xFF0D9488,
               amber = 0xFFD97706, slate = 0xFF475569, indigo = 0xFF4F46E5;

// The panel header picture shared by the courier, the admin and any unrecognised role.
const QString otherPanelPicture = u"assets/images/user-setting.png"_s;

} // namespace

const QList<RoleInfo> &Roles::all()
{
    // Built once on first call; the list order is the sign-in tab order. Only the doctor has a
    // sidebar home, and pharmacy and courier start on their own pages instead of the dashboard.
    // Only the courier has a bar log-out and an empty panel, so its chip has nothing to open. Each
    // non-empty panel begins with a Route::Home entry in emerald.
    static const QList<RoleInfo> table{
        {.key = u"doctor"_s,
         .label = u"Doctor"_s,
         .picture = u"assets/images/doctor.png"_s,
         .fallbackIcon = u"local_hospital"_s,
         .panelPicture = u"assets/images/doctor.png"_s,
         .home = Route::Dashboard,
         .sidebar = true,
         .dashboard = DashboardView::Doctor,
         .barLogout = false,
         .chipOpensPanel = true,
         .menuBesidePicker = false,
         .panel = {
             {u"dashboard"_s, u"Doctor Dashboard"_s, emerald, Route::Home},
             {u"calendar_today"_s, u"Today's Patients"_s, blue, Route::TodaysAppointments},
             {u"history"_s, u"Patient History"_s, violet, Route::PatientHistory},
             {u"favorite_border"_s, u"Diagnose"_s, rose, Route::Diagnose},
             {u"description"_s, u"My Prescriptions"_s, teal, Route::MyPrescriptions},
             {u"bar_chart"_s, u"Datewise Reports"_s, amber, Route::DatewiseReports},
             {u"lock_clock"_s, u"Daily Closing"_s, slate, Route::DailyClosing},
         }},
        {.key = u"reception"_s,
         .label = u"Reception"_s,
         .picture = u"assets/images/information-desk.png"_s,
         .fallbackIcon = u"badge"_s,
         .panelPicture = u"assets/images/information-desk.png"_s,
         .home = Route::Dashboard,
         .sidebar = false,
         .dashboard = DashboardView::Reception,
         .barLogout = false,
         // Reception reaches the panel through the menu icon only.
         .chipOpensPanel = false,
         .menuBesidePicker = true,
         .panel = {
             {u"dashboard"_s, u"Reception Dashboard"_s, emerald, Route::Home},
             {u"calendar_today"_s, u"Appointments"_s, blue, Route::TodaysAppointments},
             {u"confirmation_number"_s, u"Live Token Queue"_s, amber, Route::LiveQueue},
             {u"people"_s, u"All Patients"_s, violet, Route::PatientsList},
         }},
        {.key = u"pharmacy"_s,
         .label = u"Pharmacy"_s,
         .picture = u"assets/images/pharmacy.png"_s,
         .fallbackIcon = u"local_pharmacy"_s,
         .panelPicture = u"assets/images/pharmacy.png"_s,
         .home = Route::PharmacyOrders,
         .sidebar = false,
         .dashboard = DashboardView::Generic,
         .barLogout = false,
         .chipOpensPanel = true,
         .menuBesidePicker = false,
         .panel = {
             {u"dashboard"_s, u"Pharmacy Dashboard"_s, emerald, Route::Home},
             {u"live_tv"_s, u"Live Prescriptions"_s, rose, Route::LivePrescriptions},
             {u"done_all"_s, u"Dispensed Today"_s, teal, Route::DispensedToday},
             {u"receipt_long"_s, u"All Prescriptions"_s, blue, Route::AllPrescriptions},
             {u"account_balance_wallet"_s, u"Patient Due List"_s, amber, Route::OutstandingDues},
             {u"calendar_month"_s, u"Datewise Reports"_s, violet, Route::PharmacyDatewiseReports},
             {u"lock_clock"_s, u"Daily Closing"_s, slate, Route::DailyClosing},
         }},
        {.key = u"courier"_s,
         .label = u"Courier"_s,
         // The courier's picture lies under "image/", the others under "images/".
         .picture = u"assets/image/medicine.png"_s,
         .fallbackIcon = u"local_shipping"_s,
         .panelPicture = otherPanelPicture,
         .home = Route::DeliveryDashboard,
         .sidebar = false,
         .dashboard = DashboardView::Generic,
         .barLogout = true,
         .chipOpensPanel = false,
         .menuBesidePicker = false,
         .panel = {}},
        {.key = u"admin"_s,
         .label = u"Admin"_s,
         .picture = u"assets/images/user-setting.png"_s,
         .fallbackIcon = u"admin_panel_settings"_s,
         .panelPicture = otherPanelPicture,
         .home = Route::Dashboard,
         .sidebar = false,
         .dashboard = DashboardView::Admin,
         .barLogout = false,
         .chipOpensPanel = true,
         .menuBesidePicker = true,
         .panel = {
             {u"dashboard"_s, u"Admin Dashboard"_s, emerald, Route::Home},
             {u"analytics"_s, u"Advanced Reports"_s, indigo, Route::AdvancedReports},
             {u"verified_user"_s, u"Daily Closing & Reports"_s, teal, Route::DailyClosingReports},
             {u"storefront"_s, u"Branches"_s, blue, Route::ManageBranches},
             {u"people"_s, u"Staff & Users"_s, violet, Route::ManageStaff},
             {u"sick"_s, u"Symptoms Master"_s, rose, Route::ManageSymptoms},
         }},
    };
    return table;
}

// Lower-casing after trimming turns " Doctor " and "DOCTOR" both into "doctor", the form every key
// in the table is written in.
QString Roles::normalised(const QString &role) { return role.trimmed().toLower(); }

const RoleInfo &Roles::of(const QString &role)
{
    // Shared by every unrecognised role text: empty key, label and picture, the generic dashboard
    // on Route::Dashboard, and no panel items, though its chip is still marked to open the panel.
    static const RoleInfo other{.key = {},
                                .label = {},
                                .picture = {},
                                .fallbackIcon = u"admin_panel_settings"_s,
                                .panelPicture = otherPanelPicture,
                                .home = Route::Dashboard,
                                .sidebar = false,
                                .dashboard = DashboardView::Generic,
                                .barLogout = false,
                                .chipOpensPanel = true,
                                .menuBesidePicker = false,
                                .panel = {}};
    // "delivery" is mapped after normalising, so " Delivery " also reaches the courier entry.
    QString key = normalised(role);
    if (key == QLatin1String("delivery"))
        key = u"courier"_s;
    // The first entry whose key matches wins. Every key in the table is non-empty, so an empty or
    // blank role text matches none and gets the fallback.
    for (const RoleInfo &r : all())
        if (r.key == key)
            return r;
    return other;
}
