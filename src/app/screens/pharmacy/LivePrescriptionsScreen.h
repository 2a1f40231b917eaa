#pragma once

#include "screens/PlaceholderPage.h"

class LivePrescriptionsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit LivePrescriptionsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
