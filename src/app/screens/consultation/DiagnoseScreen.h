#pragma once

#include "screens/PlaceholderPage.h"

class DiagnoseScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit DiagnoseScreen(AppContext *ctx, QWidget *parent = nullptr);
};
