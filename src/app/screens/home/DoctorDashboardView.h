#pragma once

#include <QWidget>

class AppContext;

// The doctor's home body under the dashboard's bar: counters, tools and the live queue.
// Until it is built, the generic dashboard's figures stand in its place.
class DoctorDashboardView : public QWidget
{
    Q_OBJECT
public:
    explicit DoctorDashboardView(AppContext *ctx, QWidget *parent = nullptr);
};
