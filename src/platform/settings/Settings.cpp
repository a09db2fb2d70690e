#include "platform/settings/Settings.h"

namespace qv {

Settings::Settings(std::shared_ptr<SettingsStore> store, QObject* parent) : QObject(parent), store_(std::move(store)) {}

Settings& Settings::standard() {
    // Never destroyed: settings may be written by objects torn down after the application.
    static Settings* const service = new Settings;
    return *service;
}

SettingsStore& Settings::store() const { return store_ ? *store_ : SettingsStore::standard(); }

void Settings::remove(std::string_view name) {
    if (!store().value(name)) return;
    store().remove(name);
    announce(name);
}

void Settings::announce(std::string_view name) { emit changed(QString::fromUtf8(name.data(), qsizetype(name.size()))); }

} // namespace qv
