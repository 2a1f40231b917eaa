#pragma once

#include "screens/PlaceholderPage.h"

class AllPrescriptionsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit AllPrescriptionsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
