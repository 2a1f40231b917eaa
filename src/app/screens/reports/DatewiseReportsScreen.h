#pragma once

#include "screens/PlaceholderPage.h"

class DatewiseReportsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DatewiseReportsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
