#include "screens/admin/ManageStaffScreen.h"

#include "AppContext.h"
#include "providers/MastersStore.h"

#include <QTimer>

ManageStaffScreen::ManageStaffScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("ManageStaffScreen"), QStringLiteral("Manage Staff & Doctors"), parent)
{
    QTimer::singleShot(0, this, [ctx] {
        ctx->store<MastersStore>()->fetchStaff();
        ctx->store<MastersStore>()->fetchBranches();
    });
}
