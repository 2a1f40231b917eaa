#pragma once

#include "screens/PlaceholderPage.h"

class MyPrescriptionsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit MyPrescriptionsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
