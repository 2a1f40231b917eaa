#pragma once
#include <QMainWindow>

class EngineViewController;

// The one window: hosts the engine view controller with the app inside.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The frame the window opens with, kept when the app's view is put in.
    static constexpr QRect defaultFrame() { return QRect(80, 60, 1280, 800); }

    explicit MainWindow(const QString &appLibraryPath = QString(), QWidget *parent = nullptr);

    // Runs the set-up; false when the app library could not be started.
    bool awakeFromNib();
    QString errorString() const;
    EngineViewController *engineViewController() const { return controller; }

private:
    EngineViewController *controller = nullptr;
};
