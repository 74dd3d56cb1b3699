/*
 * Keeps platform services in the order add received them, owning each one, and lists their names
 * in that order.
 */
#include "plugin_registry.h"

namespace quirevo {

void PluginRegistry::add(QString name, std::unique_ptr<Plugin> plugin) {
    m_entries.push_back(Entry{std::move(name), std::move(plugin)});
}

QStringList PluginRegistry::names() const {
    QStringList result;
    for (const Entry& entry : m_entries) {
        result.append(entry.name);
    }
    return result;
}

} // namespace quirevo
