#include "screens/closing/DailyClosingReportsScreen.h"

DailyClosingReportsScreen::DailyClosingReportsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("DailyClosingReportsScreen"), QStringLiteral("Daily Closing Reports"), parent)
{
}
