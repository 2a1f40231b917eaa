#include "screens/admin/ManageSymptomsScreen.h"

#include "AppContext.h"
#include "providers/MastersStore.h"

#include <QTimer>

ManageSymptomsScreen::ManageSymptomsScreen(AppContext *ctx, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("ManageSymptomsScreen"), QStringLiteral("Symptoms Master Directory"), parent)
{
    QTimer::singleShot(0, this, [ctx] { ctx->store<MastersStore>()->fetchSymptoms(); });
}
