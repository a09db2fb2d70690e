#pragma once
// What the stage display editor remembers while it is open and nothing else keeps: the unsent message,
// which collapsible cards are open, which text block the type card edits, and the favourites and saved
// layouts as last loaded. Every card of the editor shares the one state; a change tells them all to
// redraw. None of it is written to disk here.
//
// Threads: main thread.
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "model/stage/DsmLayout.h"
#include "platform/core/Uuid.h"

namespace qv {

/// The text block of the stage display that the type card edits. Its raw values are "Message", "Cue" and
/// "Clock", in this order.
enum class TypeTarget { message, cue, clock };

QString typeTargetRawValue(TypeTarget target);
/// Exactly one of the three raw values, else none.
std::optional<TypeTarget> typeTargetFromRawValue(const QString& raw);
inline constexpr TypeTarget kAllTypeTargets[] = {TypeTarget::message, TypeTarget::cue, TypeTarget::clock};

class DsmEditorState final : public QObject {
    Q_OBJECT
public:
    explicit DsmEditorState(QObject* parent = nullptr) : QObject(parent) {}

    QString messageDraft;
    bool layoutOpen = false;
    bool typeOpen = false;
    TypeTarget typeTarget = TypeTarget::message;
    QString favoriteName;
    std::vector<DsmLookFavorite> favorites;
    std::vector<DsmSavedLayout> savedLayouts;
    QString layoutName;
    std::optional<Uuid> activeSavedLayoutId;

    /// Call after changing any field: the editor's cards and preview redraw.
    void publish() { emit changed(); }

signals:
    void changed();
};

} // namespace qv
