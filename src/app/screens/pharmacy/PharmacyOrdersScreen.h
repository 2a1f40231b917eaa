#pragma once

#include "screens/PlaceholderPage.h"

class PharmacyOrdersScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit PharmacyOrdersScreen(AppContext *ctx, QWidget *parent = nullptr);
};
