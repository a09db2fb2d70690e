/*
 * Lets the operator keep the stage's type styling under a name, put it back later, or return to
 * the built-in look. Saving and deleting work on a copy of the favourites, write that copy to the
 * settings, then put it into the editor state and publish. The state's change signal leads to
 * refresh(), which rebuilds the rows if the list differs from the one shown. Applying a favourite
 * or resetting goes to the show through the clocks and leaves the list alone.
 */
#include "stage/editor/LookFavoritesRow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "model/ShowOptions.h"
#include "model/TextTrim.h"
#include "platform/settings/Settings.h"
#include "shell/theme/QVFonts.h"
#include "stage/editor/DsmEditorCards.h"
#include "stage/editor/DsmEditorState.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {
// Named inside: the library is compiled as one unit, and other views have helpers of these names too.
namespace favorites_row {

// The widest a favourite's name is shown, in pixels.
constexpr int kLongestName = 220;

QPushButton* smallButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(QVFonts::system(11));
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 9px; }"));
    return b;
}

// Used both to enable the Save button and to save, so the two agree on which names are blank.
std::string trimmedName(const QString& typed) { return trimmingWhitespace(typed.toStdString()); }

// Compared as QString because the strings hold UTF-8, where a letter such as "É" differs from "é"
// in its bytes and needs Unicode case rules.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace favorites_row
} // namespace

DsmStageLook capturedDsmLook(const std::optional<DsmStageExtras>& extras) {
    // applyLook drops numbers that are not finite: the captured look keeps only what can be stored.
    DsmStageExtras clean;
    // A show without extras gives the look of default extras, so there is always something to
    // capture.
    clean.applyLook(extras.value_or(DsmStageExtras{}).look());
    return clean.look();
}

LookFavoritesRow::LookFavoritesRow(DsmEditorContext& context, Settings& settings, QWidget* parent)
    : QWidget(parent), context_(context), settings_(settings) {
    setObjectName(QStringLiteral("lookFavorites"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);

    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(8);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("favoriteName"));
    name_->setPlaceholderText(QStringLiteral("Save type styling"));
    name_->setFont(QVFonts::system(12));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        context_.state.favoriteName = text;
        context_.state.publish();
    });
    // Return works even while Save is disabled; saveFavorite() itself turns a blank name away.
    connect(name_, &QLineEdit::returnPressed, this, [this] { saveFavorite(); });
    saveRow->addWidget(name_, 1);
    save_ = favorites_row::smallButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("favoriteSave"));
    connect(save_, &QPushButton::clicked, this, [this] { saveFavorite(); });
    saveRow->addWidget(save_);
    column->addLayout(saveRow);

    list_ = new QWidget(this);
    list_->setObjectName(QStringLiteral("favoriteList"));
    listRows_ = new QVBoxLayout(list_);
    listRows_->setContentsMargins(0, 0, 0, 0);
    listRows_->setSpacing(9);
    column->addWidget(list_);

    auto* reset = favorites_row::smallButton(QStringLiteral("Reset to built-in look"), this);
    reset->setObjectName(QStringLiteral("favoriteReset"));
    connect(reset, &QPushButton::clicked, this, [this] { resetToBuiltInLook(); });
    column->addWidget(reset, 0, Qt::AlignLeft);

    // Only the editor state is watched, as nothing shown here depends on the show options.
    connect(&context_.state, &DsmEditorState::changed, this, [this] { refresh(); });
    refresh();
}

// Replaces the list in the editor state with the stored one, so a change that could not be written
// disappears here. The constructor does not call it and shows whatever list the state already
// holds.
void LookFavoritesRow::reload() {
    context_.state.favorites = DsmLookLibrary::load(settings_.store());
    context_.state.publish();
}

void LookFavoritesRow::saveFavorite() {
    const std::string name = favorites_row::trimmedName(context_.state.favoriteName);
    if (name.empty()) return;
    std::vector<DsmLookFavorite> favorites = context_.state.favorites;
    const DsmStageLook look = capturedDsmLook(context_.document.showOptions().dsmExtras);
    const auto same = std::find_if(favorites.begin(), favorites.end(), [&](const DsmLookFavorite& f) {
        return favorites_row::sameNameIgnoringCase(f.name, name);
    });
    // A name already in the list, in any letter case, gets the new look but keeps its id, spelling
    // and place; otherwise a new entry goes at the end.
    if (same != favorites.end())
        same->look = look;
    else
        favorites.push_back(DsmLookFavorite{Uuid::random(), name, look});
    // Has to come before the move on the next line, which leaves `favorites` without its contents.
    store(favorites);
    context_.state.favorites = std::move(favorites);
    context_.state.favoriteName.clear();
    context_.state.publish();
}

void LookFavoritesRow::applyFavorite(const DsmLookFavorite& favorite) { context_.clocks.applyStageLook(favorite.look); }

void LookFavoritesRow::resetToBuiltInLook() { context_.clocks.applyStageLook(DsmStageLook{}); }

void LookFavoritesRow::deleteFavorite(const DsmLookFavorite& favorite) {
    std::vector<DsmLookFavorite> favorites = context_.state.favorites;
    // Matched by id, so the look and name in the row's own copy play no part.
    std::erase_if(favorites, [&](const DsmLookFavorite& f) { return f.id == favorite.id; });
    store(favorites);
    context_.state.favorites = std::move(favorites);
    context_.state.publish();
}

void LookFavoritesRow::store(const std::vector<DsmLookFavorite>& favorites) {
    // An encoding failure leaves the stored list as it was; the list shown keeps the change until reloaded.
    settings_.writeRecord(DsmLookLibrary::settingsKey,
                          [&](SettingsStore& s) { return DsmLookLibrary::save(favorites, s); });
}

void LookFavoritesRow::refresh() {
    const DsmEditorState& state = context_.state;
    if (name_->text() != state.favoriteName) name_->setText(state.favoriteName);
    save_->setEnabled(!favorites_row::trimmedName(state.favoriteName).empty());

    // `shown_` starts out empty, so without `listBuilt_` a first refresh with no favourites would
    // return here and never hide the empty list.
    if (listBuilt_ && shown_ == state.favorites) return;
    listBuilt_ = true;
    shown_ = state.favorites;
    // A row's own button may be the one that asked for this: the old rows leave now and are freed later.
    for (QWidget* row : list_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // findChildren() returned a separate list, so taking rows away from `list_` does not upset
        // the loop. Only direct children are asked for, as each row takes its buttons with it.
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    for (const DsmLookFavorite& favorite : shown_) {
        auto* row = new QWidget(list_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* apply = favorites_row::smallButton(QString(), row);
        apply->setObjectName(QStringLiteral("favoriteApply"));
        // A long name is cut short rather than widen the card; '&' is shown, not taken as a shortcut mark.
        const QString name = QString::fromStdString(favorite.name);
        const QString shownName = apply->fontMetrics().elidedText(name, Qt::ElideRight, favorites_row::kLongestName);
        // Doubled after shortening, so the width is measured on the text as it is seen and a pair
        // is not cut in half. "R&B" is set as "R&&B" and shows as "R&B".
        apply->setText(QString(shownName).replace(QLatin1Char('&'), QStringLiteral("&&")));
        if (shownName != name) apply->setToolTip(name);
        // The handler holds its own copy of the favourite, look included. That is why a new look
        // under an old name needs new rows: an old row would go on applying the old look.
        connect(apply, &QPushButton::clicked, this, [this, favorite] { applyFavorite(favorite); });
        layout->addWidget(apply);
        layout->addStretch(1);
        auto* remove = favorites_row::smallButton(QStringLiteral("Delete"), row);
        remove->setObjectName(QStringLiteral("favoriteDelete"));
        connect(remove, &QPushButton::clicked, this, [this, favorite] { deleteFavorite(favorite); });
        layout->addWidget(remove);
        listRows_->addWidget(row);
    }
    list_->setVisible(!shown_.empty());
}

} // namespace qv
