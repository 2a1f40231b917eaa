#pragma once

#include "screens/PlaceholderPage.h"

class LiveQueueScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit LiveQueueScreen(AppContext *ctx, QWidget *parent = nullptr);
};
