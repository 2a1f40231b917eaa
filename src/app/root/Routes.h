#pragma once

#include "navigation/Route.h"

#include <QList>
#include <QString>

class AppContext;
class QWidget;

// One line of the route table.
struct RouteInfo
{
    enum Need { NoRecord = 0, NeedsAppointment = 1, NeedsPatient = 2, NeedsPrescription = 4 };

    Route route;
    QString name;  // the page's class name, also its objectName
    QString title; // what its bar shows; empty where the branch picker stands instead
    int needs;     // Need flags: records the page cannot be built without
    QWidget *(*build)(AppContext *ctx, const RouteArgs &args);
    // When the title depends on the record or the role; null: `title` as it stands.
    QString (*titleFor)(const QString &role, const RouteArgs &args) = nullptr;
};

namespace Routes {

// The table, in the order of the enumeration.
const QList<RouteInfo> &all();

// The title the page shows when opened with args while role is signed in.
QString title(Route route, const QString &role, const RouteArgs &args = {});

// Builds the page without showing it; null (and a warning) when a needed record is missing.
// Screens open pages through Shell::open; this is for the shell and the layout's bodies.
QWidget *build(Route route, AppContext *ctx, const RouteArgs &args = {});

} // namespace Routes
