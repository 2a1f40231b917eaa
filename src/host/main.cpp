#include "AppDelegate.h"
#include "MainWindow.h"

#include <QApplication>
#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Without XDG_RUNTIME_DIR (a bare X server, a root shell) Qt picks /tmp/runtime-<user> itself
// and warns about it on every start. Make that same private folder first and name it, so the
// start is quiet; a folder that exists with the wrong owner or mode is left to Qt's own check.
void provideRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const passwd *user = getpwuid(geteuid());
    if (!user || !user->pw_name)
        return;
    const QByteArray dir = QByteArray("/tmp/runtime-") + user->pw_name;
    if (mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat info {};
    if (lstat(dir.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()
        || (info.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", dir);
}

} // namespace

int main(int argc, char **argv)
{
    provideRuntimeDir();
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
