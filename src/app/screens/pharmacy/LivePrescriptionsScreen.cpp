#include "screens/pharmacy/LivePrescriptionsScreen.h"

using Bar = TopNavbar::Options;

LivePrescriptionsScreen::LivePrescriptionsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("LivePrescriptionsScreen"),
                      {.title = QStringLiteral("Live Prescriptions"), .showBack = true, .hideBell = true}, parent)
{
}
