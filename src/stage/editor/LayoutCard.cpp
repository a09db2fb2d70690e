// The stage display editor's "LAYOUT" card: the built-in layouts, the operator's saved layouts (this
// computer's, in the settings store), the clock size and the eight element switches. Everything it
// changes goes into the show options through the store; the saved list and the highlight live in the
// editor state.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/settings/Settings.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/ThemedWidgets.h"
#include "shell/widgets/SegmentedPicker.h"
#include "stage/editor/DsmEditorCards.h"
#include "stage/editor/DsmEditorState.h"
#include "stage/editor/LayoutCardRecipes.h"
#include "stage/outputs/SurfacePushController.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {

// The colour of a saved layout's name while its row is not the active one; refresh() gives the
// active row the now-playing colour instead.
const QColor kLayoutCardNameText{232, 236, 242};
/// The widest a saved layout's name is shown, in pixels.
constexpr int kLayoutCardNameWidth = 170;

/// The clock size picker's order.
constexpr DsmClockScale kLayoutCardScales[] = {DsmClockScale::medium, DsmClockScale::large, DsmClockScale::fill};

/// An element switch: how it reads, and where it is stored (a show option or a field of the extras).
struct LayoutCardToggle {
    const char* label;
    // Reads the switch from the stored show options. refresh() sets the box from this, so a box
    // shows what the document holds rather than the last click. It is a plain function pointer, so
    // a table entry can only use a lambda that captures nothing.
    bool (*read)(const ShowOptions&);
    // Each entry sets exactly one of `option` and `extra`. setElement() looks at `extra` first and
    // otherwise dereferences `option` unchecked, so a new entry must keep to this.
    std::optional<Clocks::StageSwitch> option;
    std::optional<Clocks::StageExtraSwitch> extra;
};

// The order of this table is the order on screen, and its index ties everything together: the
// box's place in the grid, its slot in `toggles_` and the number handed to setElement(). "Notes"
// has index 3, so it sits in row 3 / 2 = 1, column 3 % 2 = 1. In a show without extras the first
// three entries read as off and "Stage name" as on.
const std::vector<LayoutCardToggle>& layoutCardToggles() {
    static const std::vector<LayoutCardToggle> toggles{
        {"Time of day", [](const ShowOptions& o) { return o.dsmExtras && o.dsmExtras->showTimeOfDay; }, std::nullopt,
         Clocks::StageExtraSwitch::timeOfDay},
        {"Progress", [](const ShowOptions& o) { return o.dsmExtras && o.dsmExtras->showProgress; }, std::nullopt,
         Clocks::StageExtraSwitch::progress},
        {"Next cue", [](const ShowOptions& o) { return o.dsmExtras && o.dsmExtras->showNext; }, std::nullopt,
         Clocks::StageExtraSwitch::nextCue},
        {"Notes", [](const ShowOptions& o) { return o.dsmShowNotes; }, Clocks::StageSwitch::dsmNotes, std::nullopt},
        {"Now title", [](const ShowOptions& o) { return o.dsmShowStandbyTitle; }, Clocks::StageSwitch::dsmStandbyTitle,
         std::nullopt},
        {"Shot clock", [](const ShowOptions& o) { return o.dsmShowShotClock; }, Clocks::StageSwitch::dsmShotClock,
         std::nullopt},
        // Unset counts as shown; a click stores an explicit value.
        {"Stage name", [](const ShowOptions& o) { return !o.dsmExtras || o.dsmExtras->showStageTitle.value_or(true); },
         std::nullopt, Clocks::StageExtraSwitch::stageName},
        {"Custom text", [](const ShowOptions& o) { return o.dsmShowCustomText; }, Clocks::StageSwitch::dsmCustomText,
         std::nullopt},
    };
    return toggles;
}

QPushButton* layoutCardSmallButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(QVFonts::system(11));
    // Inside a dialog an auto-default button can be pressed by Return, which here belongs to the
    // name field.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 8px; }"));
    return b;
}

// The handlers write to the editor state or, through the clocks, to the show options, and leave
// the other widgets alone. The state's and the document's change signals both lead to refresh(),
// which reads both sources anew and sets the widgets from them. A new control therefore needs a
// handler that writes and a line in refresh() that reads.
class LayoutCardView final : public QWidget {
public:
    LayoutCardView(DsmEditorContext& context, QWidget* parent) : QWidget(parent), context_(context) {
        auto* card = new QVBoxLayout(this);
        card->setContentsMargins(0, 0, 0, 0);
        card->setSpacing(0);
        card->addWidget(sectionHeader(QStringLiteral("LAYOUT"), &DsmEditorState::layoutOpen, context_.state, this));

        // Made before the row builders run, because they give their widgets `body_` as parent. It
        // is a widget of its own so that folding the card hides everything below the header at
        // once.
        body_ = new QWidget(this);
        body_->setObjectName(QStringLiteral("layoutBody"));
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(0, 7, 0, 0);
        column->setSpacing(11);
        column->addLayout(layoutPickerRow());
        column->addLayout(nameRow());
        // The saved rows have their own container, so that rebuildSavedRows() can replace them
        // without touching the rows above and below, and an empty list can be hidden without
        // leaving a gap in the column.
        savedRows_ = new QWidget(body_);
        savedRows_->setObjectName(QStringLiteral("savedLayouts"));
        auto* rows = new QVBoxLayout(savedRows_);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        column->addWidget(savedRows_);
        column->addLayout(clockSizeRow());
        column->addLayout(toggleGrid());
        card->addWidget(body_);

        connect(&context_.state, &DsmEditorState::changed, this, &LayoutCardView::refresh);
        connect(&context_.document, &ShowDocument::showOptionsChanged, this, &LayoutCardView::refresh);
        // Fills the widgets for the first time without waiting for a signal. It has to come last,
        // since refresh() uses every widget made above.
        refresh();
    }

private:
    ShowDocument& document() { return context_.document; }
    const ShowOptions& options() { return context_.document.showOptions(); }

    QHBoxLayout* layoutPickerRow() {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(ShellStyle::label(QStringLiteral("Layout"), QVFonts::system(12), QVChrome::text, body_));
        picker_ = new QComboBox(body_);
        // Takes focus by click or Tab but not by the wheel, so scrolling over the picker does not
        // move the keyboard focus into it.
        picker_->setFocusPolicy(Qt::StrongFocus);
        picker_->setObjectName(QStringLiteral("layoutPicker"));
        picker_->setFont(QVFonts::system(12));
        for (DsmLayout layout : layoutcard::kLayouts)
            picker_->addItem(layoutcard::layoutLabel(layout));
        // Only the operator's choice applies a layout; showing the stored one does not.
        connect(picker_, &QComboBox::activated, this, [this](int index) {
            // The items were added in the order of `kLayouts`, so the picker's index is also the
            // index there. The check covers -1, which a combo box uses for no choice.
            if (index < 0 || index >= int(layoutcard::kLayouts.size())) return;
            // A built-in layout ends the highlight of a saved one. A refresh caused by publish()
            // still reads the old show options and may put the picker back on the old layout for
            // the moment; `index` is a copy, so the recipe applied next is still the one chosen.
            context_.state.activeSavedLayoutId.reset();
            context_.state.publish();
            context_.clocks.applyDsmLayoutRecipe(layoutcard::builtInRecipe(layoutcard::kLayouts[index]));
        });
        row->addWidget(picker_, 1);
        return row;
    }

    QHBoxLayout* nameRow() {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        name_ = new QLineEdit(body_);
        name_->setObjectName(QStringLiteral("layoutName"));
        name_->setPlaceholderText(QStringLiteral("My layout"));
        name_->setFont(QVFonts::system(12));
        connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
            // The typed text is kept untrimmed in the editor state. Were it trimmed here,
            // refresh() would find the field different and write it back, and a space typed at the
            // end of a word would vanish at once.
            context_.state.layoutName = text;
            context_.state.publish();
        });
        // Return gets here even while the Save button is disabled, so the guard against a blank
        // name is the one in saveNamed(), not the button.
        connect(name_, &QLineEdit::returnPressed, this, [this] { saveLayout(); });
        row->addWidget(name_, 1);
        save_ = new QPushButton(QStringLiteral("Save"), body_);
        save_->setObjectName(QStringLiteral("saveLayout"));
        save_->setAutoDefault(false);
        connect(save_, &QPushButton::clicked, this, [this] { saveLayout(); });
        row->addWidget(save_);
        return row;
    }

    QHBoxLayout* clockSizeRow() {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(ShellStyle::label(QStringLiteral("Clock size"), QVFonts::system(12), QVChrome::text, body_));
        clockSize_ = new SegmentedPicker(
            {QStringLiteral("Medium"), QStringLiteral("Large"), QStringLiteral("Fill screen")}, 12, 10, body_);
        clockSize_->setObjectName(QStringLiteral("clockSize"));
        // The segments and `kLayoutCardScales` must stay in the same order: segment 2, "Fill
        // screen", stores `kLayoutCardScales[2]`, which is `fill`.
        connect(clockSize_, &SegmentedPicker::chosen, this, [this](int index) {
            if (index < 0 || index >= int(std::size(kLayoutCardScales))) return;
            context_.clocks.setStageClockScale(kLayoutCardScales[index]);
        });
        row->addWidget(clockSize_);
        row->addStretch(1);
        return row;
    }

    QGridLayout* toggleGrid() {
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(11);
        grid->setHorizontalSpacing(10);
        grid->setColumnMinimumWidth(0, 10);
        grid->setColumnMinimumWidth(1, 10);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        const auto& toggles = layoutCardToggles();
        for (std::size_t i = 0; i < toggles.size(); ++i) {
            auto* box = new QCheckBox(QString::fromUtf8(toggles[i].label), body_);
            box->setFont(QVFonts::system(12));
            themed::showOffStateClearly(box);
            // `i` is captured by value, as the loop variable is gone by the time of a click.
            connect(box, &QCheckBox::clicked, this, [this, i](bool on) { setElement(i, on); });
            grid->addWidget(box, int(i / 2), int(i % 2), Qt::AlignLeft);
            toggles_.push_back(box);
        }
        return grid;
    }

    // Writes one switch to wherever its table entry says it is stored. The highlight of the active
    // saved layout stays as it is, so it marks the layout last picked, saved or updated and not an
    // exact match with the stage.
    void setElement(std::size_t i, bool on) {
        const LayoutCardToggle& toggle = layoutCardToggles()[i];
        if (toggle.extra) return context_.clocks.setStageExtraSwitch(*toggle.extra, on);
        context_.clocks.setStageSwitch(*toggle.option, on);
    }

    /// The saved list goes back to the settings store whole; when it cannot be written the list on screen
    /// keeps the change until the editor is shown again.
    void storeSavedLayouts() {
        context_.settings.writeRecord(DsmLayoutLibrary::settingsKey, [&](SettingsStore& to) {
            return DsmLayoutLibrary::save(context_.state.savedLayouts, to);
        });
    }

    // Saves what the stage shows now under the typed name; the show options do not change. The
    // list, the highlight and the cleared name are all set before the single publish(), so one
    // refresh shows the new row, colours it and disables Save.
    void saveLayout() {
        DsmEditorState& state = context_.state;
        const auto id =
            layoutcard::saveNamed(state.savedLayouts, state.layoutName, layoutcard::currentRecipe(options()));
        // A blank name saves nothing, and the field keeps its text.
        if (!id) return;
        state.activeSavedLayoutId = id;
        storeSavedLayouts();
        state.layoutName.clear();
        state.publish();
    }

    // Copies from the stage into the saved layout, the opposite way to applySaved(). The entry
    // becomes the active one because it now holds what the stage shows. An id no longer in the
    // list changes nothing and stores nothing.
    void updateLayout(const Uuid& id) {
        DsmEditorState& state = context_.state;
        if (!layoutcard::updateRecipe(state.savedLayouts, id, layoutcard::currentRecipe(options()))) return;
        state.activeSavedLayoutId = id;
        storeSavedLayouts();
        state.publish();
    }

    void deleteLayout(const Uuid& id) {
        DsmEditorState& state = context_.state;
        layoutcard::removeLayout(state.savedLayouts, id);
        // The highlight goes only when the deleted layout had it. The show options are not
        // touched, so the stage keeps its layout even when that layout's entry is deleted.
        if (state.activeSavedLayoutId == id) state.activeSavedLayoutId.reset();
        storeSavedLayouts();
        state.publish();
    }

    void applySaved(const Uuid& id) {
        DsmEditorState& state = context_.state;
        const auto at = std::find_if(state.savedLayouts.begin(), state.savedLayouts.end(),
                                     [&](const DsmSavedLayout& l) { return l.id == id; });
        if (at == state.savedLayouts.end()) return;
        // A copy, because publish() runs other code before the recipe is used; a change to
        // `savedLayouts` there could leave `at` pointing at a moved or freed entry.
        const DsmLayoutRecipe recipe = at->recipe;
        state.activeSavedLayoutId = id;
        state.publish();
        context_.clocks.applyDsmLayoutRecipe(recipe);
    }

    // One row on screen with the id and name it was built from, which rebuildSavedRows() compares
    // with the current list. The widgets belong to their Qt parents, so copying or dropping a
    // SavedRow frees nothing.
    struct SavedRow {
        Uuid id;
        // The whole name, not the shortened one on the button; comparing the shortened text would
        // rebuild a long-named row at each refresh.
        QString name;
        QWidget* row = nullptr;
        QPushButton* nameButton = nullptr;
    };

    /// Rows are made again only when the list's entries or names change.
    void rebuildSavedRows() {
        const auto& saved = context_.state.savedLayouts;
        // With both end iterators given, lists of different length are unequal too, so an added or
        // deleted entry is noticed. Recipes are left out: the handlers look the entry up by id
        // when clicked, so "Update" needs no new rows.
        const bool same = std::equal(saved.begin(), saved.end(), rows_.begin(), rows_.end(),
                                     [](const DsmSavedLayout& l, const SavedRow& r) {
                                         return l.id == r.id && QString::fromStdString(l.name) == r.name;
                                     });
        if (same) return;
        for (SavedRow& r : rows_) {
            // A row may be the one whose button is being clicked: let go of it, delete it later.
            r.row->hide();
            // Losing its parent also takes the row out of the layout, so the new rows do not queue
            // up behind old ones awaiting deletion.
            r.row->setParent(nullptr);
            r.row->deleteLater();
        }
        rows_.clear();
        for (const DsmSavedLayout& l : saved) {
            SavedRow r{l.id, QString::fromStdString(l.name)};
            r.row = new QWidget(savedRows_);
            r.row->setObjectName(QStringLiteral("savedLayoutRow"));
            auto* line = new QHBoxLayout(r.row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(6);
            // A long name is cut short so that "Update" and "Delete" keep their room; the whole name is
            // in the tip.
            r.nameButton = layoutCardSmallButton(QString(), r.row);
            // Measured with the font layoutCardSmallButton() has just set, so the button must
            // exist before its text can be worked out.
            r.nameButton->setText(r.nameButton->fontMetrics().elidedText(r.name, Qt::ElideRight, kLayoutCardNameWidth));
            r.nameButton->setToolTip(r.name);
            r.nameButton->setObjectName(QStringLiteral("applySavedLayout"));
            // The three handlers keep the id and not a reference to `l`, since entries of the list
            // can move or go while the row is still there.
            const Uuid id = l.id;
            connect(r.nameButton, &QPushButton::clicked, this, [this, id] { applySaved(id); });
            line->addWidget(r.nameButton);
            line->addStretch(1);
            auto* update = layoutCardSmallButton(QStringLiteral("Update"), r.row);
            update->setObjectName(QStringLiteral("updateSavedLayout"));
            connect(update, &QPushButton::clicked, this, [this, id] { updateLayout(id); });
            line->addWidget(update);
            auto* remove = layoutCardSmallButton(QStringLiteral("Delete"), r.row);
            remove->setObjectName(QStringLiteral("deleteSavedLayout"));
            connect(remove, &QPushButton::clicked, this, [this, id] { deleteLayout(id); });
            line->addWidget(remove);
            savedRows_->layout()->addWidget(r.row);
            rows_.push_back(r);
        }
    }

    // Can run at any time and any number of times. Setting a combo box, line edit or check box
    // from code does not emit `activated`, `textEdited` or `clicked`, the signals the handlers
    // listen to, so showing a stored value does not write it back.
    void refresh() {
        const DsmEditorState& state = context_.state;
        body_->setVisible(state.layoutOpen);
        const ShowOptions& o = options();
        picker_->setCurrentIndex(layoutcard::layoutIndex(dsmLayoutOrDefault(o.dsmTemplate)));
        // Writing the text moves the cursor to the end, so it is done only when the two differ.
        // While the operator types they are equal, and editing in the middle of the name is not
        // disturbed.
        if (name_->text() != state.layoutName) name_->setText(state.layoutName);
        // The same trimming as in saveNamed(), so the button is enabled just when a save would be
        // accepted.
        save_->setEnabled(!state.layoutName.trimmed().isEmpty());

        // Comes before the colouring below, because new rows start without a name colour.
        rebuildSavedRows();
        savedRows_->setVisible(!rows_.empty());
        for (const SavedRow& r : rows_) {
            const QColor text = state.activeSavedLayoutId == r.id ? toQColor(QVColor::nowPlaying) : kLayoutCardNameText;
            // For a row that is not active the colour comes out as #e8ecf2. The sheet replaces the
            // one from layoutCardSmallButton(), hence the repeated padding.
            const QString sheet = QStringLiteral("QPushButton { padding: 2px 8px; color: %1; }").arg(text.name());
            // Qt works a widget's style out again whenever a sheet is set, so an unchanged one is
            // not set again.
            if (r.nameButton->styleSheet() != sheet) r.nameButton->setStyleSheet(sheet);
        }

        // A show without extras, or with extras that hold no clock scale, reads as medium, which
        // is segment 0.
        const DsmClockScale scale =
            o.dsmExtras ? o.dsmExtras->clockScale.value_or(DsmClockScale::medium) : DsmClockScale::medium;
        clockSize_->setCurrent(int(std::find(std::begin(kLayoutCardScales), std::end(kLayoutCardScales), scale) -
                                   std::begin(kLayoutCardScales)));
        const auto& toggles = layoutCardToggles();
        // `toggles_` was filled in table order, so `i` means the same switch in both.
        for (std::size_t i = 0; i < toggles.size(); ++i)
            if (toggles_[i]->isChecked() != toggles[i].read(o)) toggles_[i]->setChecked(toggles[i].read(o));
    }

    DsmEditorContext& context_;
    QWidget* body_ = nullptr;
    QComboBox* picker_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* save_ = nullptr;
    QWidget* savedRows_ = nullptr;
    std::vector<SavedRow> rows_;
    SegmentedPicker* clockSize_ = nullptr;
    std::vector<QCheckBox*> toggles_;
};

} // namespace

// The rest of the program sees the card only as a QWidget. The parent owns it, and `context` must
// outlive it because the card keeps a reference.
QWidget* makeLayoutCard(DsmEditorContext& context, QWidget* parent) { return new LayoutCardView(context, parent); }

} // namespace qv
