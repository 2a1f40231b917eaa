#include "screens/closing/DailyClosingScreen.h"

using Bar = TopNavbar::Options;

DailyClosingScreen::DailyClosingScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("DailyClosingScreen"),
                      {.title = QStringLiteral("Daily Closing"), .showBack = true, .hideBell = true}, parent)
{
}
