#include "screens/courier/DeliveryDashboardScreen.h"

using Bar = TopNavbar::Options;

DeliveryDashboardScreen::DeliveryDashboardScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("DeliveryDashboardScreen"), {.title = QStringLiteral("Courier Dispatch Dashboard")}, parent)
{
}
