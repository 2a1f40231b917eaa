#pragma once

#include "screens/PlaceholderPage.h"

class AdvancedReportsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit AdvancedReportsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
