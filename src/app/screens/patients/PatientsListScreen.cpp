#include "screens/patients/PatientsListScreen.h"

using Bar = TopNavbar::Options;

PatientsListScreen::PatientsListScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("PatientsListScreen"), {.title = QStringLiteral("Patients Directory")}, parent)
{
}
