#pragma once
// The five cards of the stage display editor's control column, top to bottom: cue light, stage message,
// layout, type (with the look favourites) and clock. Each card is built once by the editor and redraws
// itself from the store, the stage host state and the editor state when any of them changes; every edit
// goes to the store (show options and stage extras) or to the host state, never to a copy of its own.
//
// Threads: main thread.
#include <QColor>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

namespace qv {

class Clocks;
class DsmEditorState;
class DsmHostState;
class QVButton;
class Settings;
class ShowDocument;
class SurfacePushController;

/// What every card works on. All of it outlives the cards.
struct DsmEditorContext {
    ShowDocument& document;
    Clocks& clocks;
    /// This computer's settings: the saved layouts and the look favourites.
    Settings& settings;
    DsmHostState& host;
    SurfacePushController& outputs;
    DsmEditorState& state;
};

QWidget* makeCueLightCard(DsmEditorContext& context, QWidget* parent);
QWidget* makeStageMessageCard(DsmEditorContext& context, QWidget* parent);
/// "LAYOUT", collapsible (state.layoutOpen).
QWidget* makeLayoutCard(DsmEditorContext& context, QWidget* parent);
/// "TYPE", collapsible (state.typeOpen); holds the look favourites row. Reloads the favourites when
/// shown.
QWidget* makeTypeCard(DsmEditorContext& context, QWidget* parent);
QWidget* makeClockCard(DsmEditorContext& context, QWidget* parent);

/// A card's heading: 11 px bold monospaced muted grey, 1 px letter spacing.
QLabel* sectionTitle(const QString& title, QWidget* parent);
/// The header of a collapsible card: the title, a spacer and a chevron (down when open, right when
/// closed); a click anywhere on it flips `*open` and publishes the editor state. `open` lives in `state`.
QAbstractButton* sectionHeader(const QString& title, bool DsmEditorState::*open, DsmEditorState& state,
                               QWidget* parent);

/// The editor's push buttons: filled in the accent when `prominent` (the main action of a row), else
/// outlined on the raised panel colour.
QVButton* editorButton(const QString& text, bool prominent, QWidget* parent);

/// The capsule toggle of the message flashes: white text on red (for the title "Flash Red" exactly) or
/// blue while on, grey text on dark blue-grey while off; `action` runs on a click.
QVButton* flashPill(const QString& title, bool on, std::function<void()> action, QWidget* parent);
/// Shows the pill on or off (its colours follow the flag it is given).
void showFlashPillOn(QVButton* pill, bool on);
/// The pill's fill while on or off, by its title.
QColor flashPillFill(const QString& title, bool on);

/// Flips one of the stage's live flags (a message flash, blackout), then asks the pushed windows to
/// redraw.
void toggleStageFlag(DsmHostState& host, SurfacePushController& outputs, bool (DsmHostState::*flag)() const,
                     void (DsmHostState::*setFlag)(bool));

} // namespace qv
