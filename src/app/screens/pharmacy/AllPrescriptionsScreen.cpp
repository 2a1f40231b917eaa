#include "screens/pharmacy/AllPrescriptionsScreen.h"

using Bar = TopNavbar::Options;

AllPrescriptionsScreen::AllPrescriptionsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("AllPrescriptionsScreen"),
                      {.title = QStringLiteral("All Prescriptions"), .showBack = true, .hideBell = true}, parent)
{
}
