#pragma once

#include "models/Appointment.h"
#include "models/Patient.h"
#include "models/Prescription.h"

// Every page of every role. Pages are opened by route, never by class:
// `ctx->shell()->open(Route::PatientProfile, {.patient = p})`.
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
