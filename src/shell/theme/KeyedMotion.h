#pragma once
// One animated number per row of a list, keyed by the row's id: each refresh hands over every listed
// row's target; known rows move to it from where they are, new rows start on it, rows no longer listed
// are dropped. The list's delegate paints from value().
#include <QObject>

#include <functional>
#include <map>
#include <vector>

#include "platform/core/Uuid.h"
#include "shell/theme/QVMotion.h"

namespace qv {

class MotionValue;

class KeyedMotion : public QObject {
    Q_OBJECT
public:
    /// `changed` runs on every step of any row (typically the list viewport's update()).
    KeyedMotion(QObject* parent, std::function<void()> changed);

    void follow(const std::vector<std::pair<Uuid, double>>& targets, const MotionCurve& curve);
    /// The row's value drawn now, `fallback` for a row not listed.
    double value(const Uuid& key, double fallback) const;
    /// For tests: the row's animated value, else nullptr.
    MotionValue* motion(const Uuid& key) const;

private:
    std::function<void()> changed_;
    std::map<Uuid, MotionValue*> rows_;
};

} // namespace qv
