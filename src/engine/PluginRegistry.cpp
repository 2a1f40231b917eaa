/*
 * Keeps plugins by name; registering a name again replaces its object but keeps the name's first
 * position in names().
 */
#include "PluginRegistry.h"

void PluginRegistry::registerPlugin(const QString &name, std::shared_ptr<QObject> plugin)
{
    if (!plugins.contains(name))
        order.append(name);
    plugins[name] = std::move(plugin);
}

QObject *PluginRegistry::plugin(const QString &name) const
{
    auto it = plugins.find(name);
    return it == plugins.end() ? nullptr : it->second.get();
}
