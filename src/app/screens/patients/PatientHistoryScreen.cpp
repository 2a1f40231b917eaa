#include "screens/patients/PatientHistoryScreen.h"

using Bar = TopNavbar::Options;

PatientHistoryScreen::PatientHistoryScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("PatientHistoryScreen"), {.title = QStringLiteral("Patient History"), .showBack = true},
                      parent)
{
}
