#pragma once

#include "screens/PlaceholderPage.h"

class PatientsListScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit PatientsListScreen(AppContext *ctx, QWidget *parent = nullptr);
};
