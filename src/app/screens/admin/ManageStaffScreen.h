#pragma once

#include "screens/PlaceholderPage.h"

class ManageStaffScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit ManageStaffScreen(AppContext *ctx, QWidget *parent = nullptr);
};
