#pragma once
// Settings: the one owner of the user's settings. Every setting is a typed key (its "qv.…" name, value
// type, default and clamp); reads give the key's type, writes clamp and go through the settings store
// (the JSON file in the application, memory in tests), and a real change is announced once, by name, so
// the store and the engine follow a setting instead of copying it by hand. Main thread.
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/settings/SettingKey.h"
#include "platform/settings/SettingsStore.h"

namespace qv {

class Settings final : public QObject {
    Q_OBJECT

public:
    /// Over `store`; without one, over the process-wide store (whatever is installed when read).
    explicit Settings(std::shared_ptr<SettingsStore> store = nullptr, QObject* parent = nullptr);

    /// The process-wide service, over `SettingsStore::standard()`. Main thread.
    static Settings& standard();

    /// The stored value clamped, or the key's default when absent or stored as another type.
    template <class T> T get(const SettingKey<T>& key) const { return find(key).value_or(key.fallback); }
    /// The stored value clamped; nothing when absent, stored as another type, or (positive-only) not
    /// greater than 0.
    template <class T> std::optional<T> find(const SettingKey<T>& key) const { return findSetting(store(), key); }
    /// Whether the key holds a value of its type.
    template <class T> bool contains(const SettingKey<T>& key) const {
        return findSetting(store(), SettingKey<T>{key.name}).has_value();
    }

    /// Clamps and stores `value`; announces the change when the stored value was another. Returns the
    /// value stored.
    template <class T> T set(const SettingKey<T>& key, std::type_identity_t<T> value) {
        value = key.clamp(std::move(value));
        const auto before = store().value(key.name);
        SettingsValue next{value};
        if (before && *before == next) return value;
        store().set(key.name, std::move(next));
        emit changed(QString::fromUtf8(key.name.data(), qsizetype(key.name.size())));
        return value;
    }
    /// Removes the key; announces it when it was stored.
    template <class T> void reset(const SettingKey<T>& key) { remove(key.name); }
    void remove(std::string_view name);

    /// Calls `onChange(value)` with the key's new value after each change of that key, while `context`
    /// lives.
    template <class T, class F>
    QMetaObject::Connection subscribe(const SettingKey<T>& key, QObject* context, F onChange) {
        const QString name = QString::fromUtf8(key.name.data(), qsizetype(key.name.size()));
        return connect(this, &Settings::changed, context, [this, key, name, onChange](const QString& changedKey) {
            if (changedKey == name) onChange(get(key));
        });
    }

    /// The store underneath (record codecs read and write through it; their writes are announced by
    /// `announce`).
    SettingsStore& store() const;
    /// Announces a change made through `store()` directly (a JSON record written by its codec).
    void announce(std::string_view name);
    /// Runs a record codec's write on the store (`write(store())` says whether it wrote) and announces
    /// `name` when its stored value changed.
    template <class F> bool writeRecord(std::string_view name, F&& write) {
        const auto before = store().value(name);
        const bool written = std::forward<F>(write)(store());
        if (store().value(name) != before) announce(name);
        return written;
    }

signals:
    /// A key's stored value changed (emitted once per real change, after the value is stored).
    void changed(const QString& key);

private:
    std::shared_ptr<SettingsStore> store_;
};

} // namespace qv
