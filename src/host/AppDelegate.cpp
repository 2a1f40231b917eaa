/*
 * Makes closing the last window quit the application through Qt.
 */
#include "AppDelegate.h"

#include <QApplication>

AppDelegate::AppDelegate(QApplication *app) : QObject(app)
{
    app->setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}
