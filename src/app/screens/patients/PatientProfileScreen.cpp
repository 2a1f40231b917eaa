#include "screens/patients/PatientProfileScreen.h"

PatientProfileScreen::PatientProfileScreen(AppContext *ctx, PatientPtr patient, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("PatientProfileScreen"), {.title = QStringLiteral("Patient Profile"), .showBack = true},
                      parent),
      shown(std::move(patient))
{
    setProperty("patientId", shown ? shown->id : QString());
}
