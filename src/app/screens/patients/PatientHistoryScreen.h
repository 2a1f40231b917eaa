#pragma once

#include "screens/PlaceholderPage.h"

class PatientHistoryScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit PatientHistoryScreen(AppContext *ctx, QWidget *parent = nullptr);
};
