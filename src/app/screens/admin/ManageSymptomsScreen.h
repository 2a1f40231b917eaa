#pragma once

#include "screens/PlaceholderPage.h"

class ManageSymptomsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit ManageSymptomsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
