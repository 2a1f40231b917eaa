#include "screens/reception/OutstandingDuesScreen.h"

using Bar = TopNavbar::Options;

OutstandingDuesScreen::OutstandingDuesScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("OutstandingDuesScreen"), {.title = QStringLiteral("Outstanding Dues"), .showBack = true},
                      parent)
{
}
