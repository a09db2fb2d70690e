#pragma once
// The look favourites at the foot of the type card: the current type styling saved under a name, each
// favourite applied with one click or deleted, and the way back to the built-in look. Favourites belong
// to this computer (the settings' "qv.dsm.lookFavorites", through DsmLookLibrary), not to the show;
// applying one or resetting changes the show's stage extras like any other edit of the card. The list
// shown is the editor state's `favorites`, the name field its `favoriteName`.
//
// Threads: main thread.
#include <QWidget>

#include <vector>

#include "model/stage/DsmLayout.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

struct DsmEditorContext;
class Settings;

class LookFavoritesRow final : public QWidget {
public:
    LookFavoritesRow(DsmEditorContext& context, Settings& settings, QWidget* parent = nullptr);

    /// Replaces the shown list with the stored one (an absent or unreadable value: none).
    void reload();
    /// The current styling under the trimmed name: a favourite of that name, in any letter case, takes the
    /// new look and keeps its id, name and place; otherwise one is added at the end. A blank name does
    /// nothing. The name field is cleared.
    void saveFavorite();
    /// The favourite's 23 styling fields replace the show's, unset ones returning to the built-in look.
    void applyFavorite(const DsmLookFavorite& favorite);
    /// Removes it from the list (the stage does not change).
    void deleteFavorite(const DsmLookFavorite& favorite);
    /// Clears every styling field of the show; switches, warnings, clock scale and next-cue place stay.
    void resetToBuiltInLook();

private:
    void refresh();
    void store(const std::vector<DsmLookFavorite>& favorites);

    DsmEditorContext& context_;
    Settings& settings_;
    QLineEdit* name_ = nullptr;
    QPushButton* save_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listRows_ = nullptr;
    std::vector<DsmLookFavorite> shown_;
    bool listBuilt_ = false;
};

/// The show's styling as a look: the 23 shared fields of `extras` (none: all unset). A number that is not
/// finite is left unset, so that the favourite can always be stored.
DsmStageLook capturedDsmLook(const std::optional<DsmStageExtras>& extras);

} // namespace qv
