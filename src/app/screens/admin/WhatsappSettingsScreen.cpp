#include "screens/admin/WhatsappSettingsScreen.h"

using Bar = TopNavbar::Options;

WhatsappSettingsScreen::WhatsappSettingsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("WhatsappSettingsScreen"), {.title = QStringLiteral("WhatsApp Configuration")}, parent)
{
}
