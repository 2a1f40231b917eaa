#include "screens/reports/DatewiseReportsScreen.h"

using Bar = TopNavbar::Options;

DatewiseReportsScreen::DatewiseReportsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("DatewiseReportsScreen"),
                      {.title = QStringLiteral("Clinical Consultation Analytics"), .showBack = true, .hideBell = true}, parent)
{
}
