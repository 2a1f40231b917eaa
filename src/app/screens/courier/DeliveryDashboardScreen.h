#pragma once

#include "screens/PlaceholderPage.h"

class DeliveryDashboardScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DeliveryDashboardScreen(AppContext *ctx, QWidget *parent = nullptr);
};
