#include "screens/pharmacy/PharmacyDatewiseReportsScreen.h"

using Bar = TopNavbar::Options;

PharmacyDatewiseReportsScreen::PharmacyDatewiseReportsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("PharmacyDatewiseReportsScreen"),
                      {.title = QStringLiteral("Datewise Report"), .showBack = true, .hideBell = true}, parent)
{
}
