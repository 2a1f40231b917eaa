#pragma once

#include <QObject>

class PluginRegistry;

// The one shared clinic state every screen observes.
class ClinicProvider : public QObject
{
    Q_OBJECT
public:
    explicit ClinicProvider(PluginRegistry *plugins = nullptr, QObject *parent = nullptr);
    ~ClinicProvider() override;

    // Releases timers; called when the provider leaves the root view.
    void dispose();

signals:
    // Once per notify, synchronously.
    void changed();

private:
    PluginRegistry *plugins = nullptr;
};
