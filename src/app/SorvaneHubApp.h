#pragma once

#include <QWidget>

class AppContext;
class Navigator;
class OverlayHost;
class SnackBarHost;
class PluginRegistry;

// The root view: owns the one clinic state, the navigator and the overlay and snack
// bar hosts over it, applies the theme, and opens the splash screen as home.
class SorvaneHubApp : public QWidget
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Sorvane Hub");

    // openSignIn false leaves the navigator empty (for tests that show one page).
    explicit SorvaneHubApp(PluginRegistry *plugins, QWidget *parent = nullptr, bool openSignIn = true);
    ~SorvaneHubApp() override;

    AppContext *context() const { return ctx; }
    Navigator *navigator() const { return nav; }
    OverlayHost *overlays() const { return overlayHost; }
    SnackBarHost *snackBars() const { return snackBarHost; }

private:
    AppContext *ctx = nullptr;
    Navigator *nav = nullptr;
    OverlayHost *overlayHost = nullptr;
    SnackBarHost *snackBarHost = nullptr;
};
