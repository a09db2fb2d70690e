#pragma once
// StoreGroup: the base of the store's state groups (see the map in store/AppStore.h). A group is a QObject
// of the main thread with its own fields, operations and change signals; it reaches the other groups and
// the services through the facade it belongs to (`store_.playback()`, `store_.engine()`), and reads and
// writes the settings the store was built with (AppStoreOptions::settings).
#include <QObject>

#include <utility>

namespace qv {

class AppStore;
class Settings;

class StoreGroup : public QObject {
public:
    StoreGroup(AppStore& store, Settings& settings) : store_(store), settings_(settings) {}

protected:
    /// Assigns and emits the change signal when the value differs; true when it changed.
    template <class Group, class T, class U> bool assign(T& field, U&& value, void (Group::*changed)()) {
        if (field == value) return false;
        field = std::forward<U>(value);
        emit(static_cast<Group*>(this)->*changed)();
        return true;
    }

    Settings& settings() const { return settings_; }

    AppStore& store_;

private:
    Settings& settings_;
};

} // namespace qv
