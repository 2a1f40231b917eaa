#pragma once

#include "navigation/Route.h"

#include <QColor>
#include <QList>
#include <QString>

// Which view the role dashboard shows.
enum class DashboardView { Reception, Admin, Doctor, Generic };

// One entry of a role's quick-access panel. Route::Home re-roots to a fresh home.
struct PanelItem
{
    QString icon;
    QString label;
    QRgb accent;
    Route route;
};

// Everything the client knows about one role, in one place.
struct RoleInfo
{
    QString key;          // as the server and the sign-in form name it; empty: any other role
    QString label;        // the sign-in tab's label
    QString picture;      // the sign-in tab's picture ("assets/..." under the resources)
    QString fallbackIcon; // drawn in the tab when its picture cannot be loaded
    QString panelPicture; // the quick-access panel's header picture
    Route home;           // the body of MainLayout
    bool sidebar;         // the home is the doctor's sidebar with its pages (home: its first page)
    DashboardView dashboard;
    bool barLogout;        // the bar has a log-out icon in place of the role chip
    bool chipOpensPanel;   // tapping the role chip opens the quick-access panel
    bool menuBesidePicker; // an untitled bar puts the menu icon before the branch picker
    QList<PanelItem> panel;
};

namespace Roles {

// The roles that sign in through the form, in the order of its tabs.
const QList<RoleInfo> &all();

// The entry of a role as stored or typed (trimmed, any case); "delivery" is the courier.
// Any other text gets an entry with an empty key: the generic dashboard, no panel items.
const RoleInfo &of(const QString &role);

// The role trimmed and lower-cased, as every comparison takes it.
QString normalised(const QString &role);

} // namespace Roles
