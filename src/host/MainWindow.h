#pragma once
#include "engine/DictationEvent.h"
#include "engine/MethodChannel.h"

#include <QMainWindow>

#include <memory>

class EngineViewController;
class PermissionsBackend;

// The one window: hosts the engine view controller with the app inside, and answers
// the app's permissions channel.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The frame the window opens with, kept when the app's view is put in.
    static constexpr QRect defaultFrame() { return QRect(80, 60, 1280, 800); }
    static QRect fittedFrame(); // defaultFrame() inside the primary screen's free area
    static inline const QString permissionsChannelName = QStringLiteral("com.halvenor.halvenorApp/permissions");

    // No backend: the Linux one.
    explicit MainWindow(const QString &appLibraryPath = QString(), std::shared_ptr<PermissionsBackend> permissions = nullptr,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    // Runs the set-up; false when the app library could not be started.
    bool awakeFromNib();
    QString errorString() const;
    EngineViewController *engineViewController() const { return controller; }
    PermissionsBackend *permissionsBackend() const { return permissions.get(); }

    // Answers one call on the permissions channel.
    void handlePermissionsCall(const MethodCall &call, const MethodResult &result);

private:
    // Both microphone requests: asks the backend, then answers on the main thread with
    // what `answer` makes of the granted flag.
    void requestMicrophone(const MethodResult &result, std::function<bool(bool granted, PermissionsBackend &backend)> answer);
    void queueDictationAction(DictationEvent::Action action);

    EngineViewController *controller = nullptr;
    std::shared_ptr<PermissionsBackend> permissions;
    MethodChannel permissionsChannel;
};
