#pragma once

#include "screens/PlaceholderPage.h"

class ManageBranchesScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit ManageBranchesScreen(AppContext *ctx, QWidget *parent = nullptr);
};
