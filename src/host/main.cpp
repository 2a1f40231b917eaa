#include "AppDelegate.h"
#include "MainWindow.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halvenor"));
    QApplication::setApplicationName(QStringLiteral("halvenor_app"));
    // Matches the window with its launcher entry (halvenor_app.desktop).
    QApplication::setDesktopFileName(QStringLiteral("halvenor_app"));
    AppDelegate delegate(&app);

    MainWindow window;
    if (!window.awakeFromNib()) {
        std::fprintf(stderr, "halvenor_app: %s\n", qPrintable(window.errorString()));
        return 1;
    }
    window.show();
    return app.exec();
}
