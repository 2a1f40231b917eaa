#include "screens/pharmacy/DispensedTodayScreen.h"

using Bar = TopNavbar::Options;

DispensedTodayScreen::DispensedTodayScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("DispensedTodayScreen"),
                      {.title = QStringLiteral("Dispensed Today"), .showBack = true, .hideBell = true}, parent)
{
}
