#include "screens/reception/TodaysAppointmentsScreen.h"

using Bar = TopNavbar::Options;

TodaysAppointmentsScreen::TodaysAppointmentsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("TodaysAppointmentsScreen"),
                      {.title = QStringLiteral("Branch Appointments"), .showBack = true, .hideBell = true}, parent)
{
}
