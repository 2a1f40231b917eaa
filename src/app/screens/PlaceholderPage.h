#pragma once

#include "AppContext.h" // Kit::Page reads its context inline
#include "kit/Page.h"
#include "widgets/TopNavbar.h"


// A page whose content is not written yet: it has its bar and title already, so every
// road to it works. Each such screen lives in its family's folder until it is built.
class PlaceholderPage : public Kit::Page
{
    Q_OBJECT
public:
    // A page under the top bar.
    PlaceholderPage(AppContext *ctx, const QString &name, const PageBarOptions &bar, QWidget *parent = nullptr);
    // A page under a plain white bar with a back arrow (the master screens have no top bar).
    PlaceholderPage(AppContext *ctx, const QString &name, const QString &plainTitle, QWidget *parent = nullptr);

    // The top bar; null under a plain bar.
    TopNavbar *navbar() const { return qobject_cast<TopNavbar *>(bar()); }
};
