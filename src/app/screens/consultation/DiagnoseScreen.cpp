#include "screens/consultation/DiagnoseScreen.h"

using Bar = TopNavbar::Options;

DiagnoseScreen::DiagnoseScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("DiagnoseScreen"), {.title = QStringLiteral("Diagnose"), .showBack = true}, parent)
{
}
