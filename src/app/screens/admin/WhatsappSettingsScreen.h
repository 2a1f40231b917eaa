#pragma once

#include "screens/PlaceholderPage.h"

class WhatsappSettingsScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit WhatsappSettingsScreen(AppContext *ctx, QWidget *parent = nullptr);
};
