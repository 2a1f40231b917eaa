#pragma once

#include "screens/PlaceholderPage.h"

class OutstandingDuesScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit OutstandingDuesScreen(AppContext *ctx, QWidget *parent = nullptr);
};
