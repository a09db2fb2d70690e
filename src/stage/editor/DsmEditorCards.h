#pragma once
// The five cards of the stage display editor's control column, top to bottom: cue light, stage message,
// layout, type (with the look favourites) and clock. Each card is built once by the editor and redraws
// itself from the store, the stage host state and the editor state when any of them changes; every edit
// goes to the store (show options and stage extras) or to the host state, never to a copy of its own.
//
// Threads: main thread.
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace qv {

class AppStore;
class DsmEditorState;
class DsmHostState;
class SurfacePushController;

/// What every card works on. All of it outlives the cards.
struct DsmEditorContext {
    AppStore& store;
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

} // namespace qv
