#include "screens/reports/AdvancedReportsScreen.h"

using Bar = TopNavbar::Options;

AdvancedReportsScreen::AdvancedReportsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("AdvancedReportsScreen"),
                      {.title = QStringLiteral("Admin Advanced Analytics & Reports"), .showBack = true, .hideBell = true}, parent)
{
}
