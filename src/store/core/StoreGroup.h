#pragma once
// StoreGroup: the base of the store's state groups (see the map in store/AppStore.h). A group is a QObject
// of the main thread with its own fields, operations and change signals. It is built on the store's
// GroupBasics and given the groups it works with when the store builds it (store/AppStore.cpp wires them),
// and reads and writes the settings the store was built with (AppStoreOptions::settings).
#include <QObject>

#include <utility>

#include "store/core/GroupBasics.h"

namespace qv {

class StoreGroup : public QObject {
public:
    explicit StoreGroup(const GroupBasics& basics) : settings_(basics.settings) {}

protected:
    /// Assigns and emits the change signal when the value differs; true when it changed.
    template <class Group, class T, class U> bool assign(T& field, U&& value, void (Group::*changed)()) {
        if (field == value) return false;
        field = std::forward<U>(value);
        emit(static_cast<Group*>(this)->*changed)();
        return true;
    }

    Settings& settings() const { return settings_; }

private:
    Settings& settings_;
};

} // namespace qv
