#pragma once

#include "screens/PlaceholderPage.h"

class DailyClosingReportsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DailyClosingReportsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
