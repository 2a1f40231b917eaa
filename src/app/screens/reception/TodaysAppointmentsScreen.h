#pragma once

#include "screens/PlaceholderPage.h"

class TodaysAppointmentsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit TodaysAppointmentsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
