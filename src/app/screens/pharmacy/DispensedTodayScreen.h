#pragma once

#include "screens/PlaceholderPage.h"

class DispensedTodayScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DispensedTodayScreen(AppContext *ctx, QWidget *parent = nullptr);
};
