#include "screens/home/LiveQueueScreen.h"

using Bar = TopNavbar::Options;

LiveQueueScreen::LiveQueueScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("LiveQueueScreen"), {.title = QStringLiteral("Live Token Queue")}, parent)
{
}
