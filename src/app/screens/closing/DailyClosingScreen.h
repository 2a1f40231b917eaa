#pragma once

#include "screens/PlaceholderPage.h"

class DailyClosingScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DailyClosingScreen(AppContext *ctx, QWidget *parent = nullptr);
};
