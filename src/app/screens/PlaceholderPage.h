#pragma once

#include <QWidget>

#include "widgets/TopNavbar.h"

class AppContext;

// A page whose content is not written yet: it has its bar and title already, so every
// road to it works. Each such screen lives in its family's folder until it is built.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    // A page under a TopNavbar.
    PlaceholderPage(AppContext *ctx, const QString &name, const TopNavbar::Options &bar, QWidget *parent = nullptr);
    // A page under a plain white bar with a back arrow (the master screens have no TopNavbar).
    PlaceholderPage(AppContext *ctx, const QString &name, const QString &plainTitle, QWidget *parent = nullptr);

    QString title() const { return pageTitle; }
    TopNavbar *navbar() const { return bar; }

private:
    void addBody();
    QString pageTitle;
    TopNavbar *bar = nullptr;
};
