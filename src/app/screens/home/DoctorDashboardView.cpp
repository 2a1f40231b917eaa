#include "screens/home/DoctorDashboardView.h"

#include "screens/home/DashboardScreen.h"

#include <QVBoxLayout>

DoctorDashboardView::DoctorDashboardView(AppContext *ctx, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DoctorDashboardView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new GenericDashboard(ctx, this));
}
