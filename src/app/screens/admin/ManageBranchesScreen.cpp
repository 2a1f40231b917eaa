#include "screens/admin/ManageBranchesScreen.h"

#include "AppContext.h"
#include "providers/MastersStore.h"

#include <QTimer>

// The master pages reload their lists once their first frame is up, so whoever shows a
// count of them (the admin dashboard's doctors) follows on the way back.
ManageBranchesScreen::ManageBranchesScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("ManageBranchesScreen"), QStringLiteral("Manage Clinic Branches"), parent)
{
    QTimer::singleShot(0, this, [ctx] { ctx->store<MastersStore>()->fetchBranches(); });
}
