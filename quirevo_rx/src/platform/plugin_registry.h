#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace quirevo {

// Base of every platform service that the runner registers for the app library.
class Plugin {
public:
    virtual ~Plugin() = default;
};

// The platform services, in the order they were registered. The app library looks them up by
// the interface it needs; a missing service is the caller's to handle.
class PluginRegistry final {
public:
    void add(QString name, std::unique_ptr<Plugin> plugin);

    template <class T>
    T* find() const {
        for (const Entry& entry : m_entries) {
            if (auto* found = dynamic_cast<T*>(entry.plugin.get())) {
                return found;
            }
        }
        return nullptr;
    }

    QStringList names() const;

private:
    struct Entry {
        QString name;
        std::unique_ptr<Plugin> plugin;
    };
    std::vector<Entry> m_entries;
};

} // namespace quirevo
