#include "screens/pharmacy/PharmacyOrdersScreen.h"

using Bar = TopNavbar::Options;

PharmacyOrdersScreen::PharmacyOrdersScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("PharmacyOrdersScreen"), {.title = QStringLiteral("Pharmacy Dashboard"), .showMenu = true},
                      parent)
{
}
