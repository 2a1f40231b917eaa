#include "screens/reports/MyPrescriptionsScreen.h"

using Bar = TopNavbar::Options;

MyPrescriptionsScreen::MyPrescriptionsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("MyPrescriptionsScreen"),
                      {.title = QStringLiteral("My Prescriptions"), .showBack = true, .hideBell = true}, parent)
{
}
