#include "root/AppPageHost.h"

#include "AppContext.h"
#include "navigation/Shell.h"
#include "widgets/TopNavbar.h"

AppPageHost::AppPageHost(AppContext *context, QObject *parent) : Kit::PageHost(parent), ctx(context) {}

Navigator *AppPageHost::navigator() const { return ctx->navigator(); }

SnackBarHost *AppPageHost::snackBars() const { return ctx->snackBars(); }

QWidget *AppPageHost::makeBar(const PageBarOptions &options, QWidget *parent)
{
    // The plain bar is the kit's own; its back arrow comes here.
    if (options.kind == PageBarOptions::Kind::Top)
        return new TopNavbar(ctx, options, parent);
    return nullptr;
}

void AppPageHost::back()
{
    if (ctx->shell())
        ctx->shell()->back();
}
