#pragma once

#include "screens/PlaceholderPage.h"

class PharmacyDatewiseReportsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit PharmacyDatewiseReportsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
