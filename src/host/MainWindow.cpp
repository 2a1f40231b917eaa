#include "MainWindow.h"

#include "engine/EngineViewController.h"
#include "platform/PlatformPlugins.h"
#include "platform/WindowManager.h"

MainWindow::MainWindow(const QString &appLibraryPath, QWidget *parent) : QMainWindow(parent)
{
    setGeometry(defaultFrame());
    controller = new EngineViewController(appLibraryPath);
}

bool MainWindow::awakeFromNib()
{
    const QRect frame = geometry();
    setCentralWidget(controller);
    // Keep the frame the window was made with, not the size of the controller's view.
    setGeometry(frame);
    update();

    registerGeneratedPlugins(controller->pluginRegistry());
    if (auto *wm = controller->pluginRegistry()->get<WindowManager>(PluginNames::windowManager))
        wm->setWindow(this);

    // The library's entry runs once the plug-ins are there to be used.
    return controller->start();
}

QString MainWindow::errorString() const { return controller->errorString(); }
