#pragma once

#include <QWidget>

class AppContext;
class Navigator;
class PluginRegistry;

// The root view: owns the one clinic state and the navigator, applies the theme,
// and opens the splash screen as home.
class SorvaneHubApp : public QWidget
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Sorvane Hub");

    explicit SorvaneHubApp(PluginRegistry *plugins, QWidget *parent = nullptr);
    ~SorvaneHubApp() override;

    AppContext *context() const { return ctx; }
    Navigator *navigator() const { return nav; }

private:
    AppContext *ctx = nullptr;
    Navigator *nav = nullptr;
};
