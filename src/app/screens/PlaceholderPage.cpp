/*
 * Both constructors build a Kit::Page with a fixed body, one from bar options and one from a plain
 * title, and name the object after the page.
 */
#include "screens/PlaceholderPage.h"

#include "AppContext.h"

PlaceholderPage::PlaceholderPage(AppContext *ctx, const QString &name, const PageBarOptions &options, QWidget *parent)
    : Kit::Page(ctx, options, Body::Fixed, parent)
{
    setObjectName(name);
}

PlaceholderPage::PlaceholderPage(AppContext *ctx, const QString &name, const QString &plainTitle, QWidget *parent)
    : Kit::Page(ctx, PageBarOptions::plain(plainTitle), Body::Fixed, parent)
{
    setObjectName(name);
}
