#pragma once

#include "BinaryMessenger.h"
#include "PluginRegistry.h"

#include <QLibrary>
#include <QPointer>
#include <QWidget>

class EngineViewController;

// The app library's entry: builds the root view inside the controller.
extern "C" {
typedef int (*HalvenorAppEntry)(EngineViewController *engine);
}
inline constexpr const char *kAppEntrySymbol = "halvenor_app_main";

// Hosts the app library: loads it, runs its entry, and owns the view it builds.
class EngineViewController : public QWidget
{
    Q_OBJECT
public:
    // libraryPath empty: defaultLibraryPath().
    explicit EngineViewController(const QString &libraryPath = QString(), QWidget *parent = nullptr);
    ~EngineViewController() override;

    // Loads the library and runs its entry. False with errorString() on failure.
    bool start();
    bool isRunning() const { return running; }
    QString errorString() const { return error; }
    QString libraryPath() const { return library.fileName(); }

    PluginRegistry *pluginRegistry() { return &registry; }
    // The engine's one messenger, between the app library and the host.
    BinaryMessenger *messenger() { return &binaryMessenger; }

    // Called by the app's entry.
    void setRootView(QWidget *view);
    QWidget *rootView() const { return root; }

    // HALVENOR_APP_LIBRARY, else libApp.so beside the program (the build tree), else the one
    // in the install's library folder; beside the program when neither exists.
    static QString defaultLibraryPath();
    static QString defaultLibraryPath(const QString &programDir);

private:
    QLibrary library;
    PluginRegistry registry;
    // After the library: its handlers may hold the library's code, so they go first.
    BinaryMessenger binaryMessenger;
    QPointer<QWidget> root;
    QString error;
    bool running = false;
};
