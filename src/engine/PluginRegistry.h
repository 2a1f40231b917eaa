#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>

// The platform services the app reaches, each registered under its own name.
// The host registers them at start-up; tests may register doubles instead.
class PluginRegistry
{
public:
    void registerPlugin(const QString &name, std::shared_ptr<QObject> plugin);
    QObject *plugin(const QString &name) const;

    template <typename T>
    T *get(const QString &name) const { return qobject_cast<T *>(plugin(name)); }

    // Names in the order they were registered.
    QList<QString> names() const { return order; }

private:
    std::map<QString, std::shared_ptr<QObject>> plugins;
    QList<QString> order;
};
