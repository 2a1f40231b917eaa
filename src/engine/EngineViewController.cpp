/*
 * Loads the app library, finds its C entry, runs it with this widget, and keeps the root view that
 * entry installs through setRootView(). The library path comes from the constructor or from
 * defaultLibraryPath(). start() must succeed before the app counts as running. A failed start()
 * leaves an error text behind and can be called again.
 */
#include "EngineViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

EngineViewController::EngineViewController(const QString &libraryPath, QWidget *parent)
    : QWidget(parent)
{
    library.setFileName(libraryPath.isEmpty() ? defaultLibraryPath() : libraryPath);
    auto *layout = new QVBoxLayout(this);
    // Zero margins and spacing, so the root view fills the whole widget.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

EngineViewController::~EngineViewController()
{
    // The root view's code lives in the library: destroy it before unloading.
    delete root.data();
}

QString EngineViewController::defaultLibraryPath()
{
    const QString fromEnv = qEnvironmentVariable("HALVENOR_APP_LIBRARY");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return defaultLibraryPath(QCoreApplication::applicationDirPath());
}

QString EngineViewController::defaultLibraryPath(const QString &programDir)
{
    const QDir dir(programDir);
    const QString beside = dir.filePath(QStringLiteral("libApp.so"));
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        QDir::cleanPath(dir.filePath(QStringLiteral(HALVENOR_LIBDIR_FROM_BINDIR "/libApp.so")));
    // Falls back to the path beside the program even when it is missing, so a later load error
    // names that path.
    return QFileInfo::exists(installed) ? installed : beside;
}

bool EngineViewController::start()
{
    if (running)
        return true;
    if (!library.load()) {
        error = QStringLiteral("Could not load the app library %1: %2").arg(library.fileName(), library.errorString());
        return false;
    }
    auto entry = reinterpret_cast<HalvenorAppEntry>(library.resolve(kAppEntrySymbol));
    if (!entry) {
        error = QStringLiteral("The app library %1 has no entry %2").arg(library.fileName(), QLatin1String(kAppEntrySymbol));
        return false;
    }
    const int rc = entry(this);
    // The entry must return 0 and must have called setRootView(). If either is missing, start()
    // fails and running stays false.
    if (rc != 0 || !root) {
        error = QStringLiteral("The app library's entry failed (%1)").arg(rc);
        return false;
    }
    running = true;
    return true;
}

void EngineViewController::setRootView(QWidget *view)
{
    if (root)
        delete root.data();
    root = view;
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
        view->show();
    }
}
