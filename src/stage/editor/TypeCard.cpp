// The "TYPE" card: one set of controls styles and places the stage message, the cue title or the clock,
// whichever the Text picker names. The card keeps no copy of the values: every control shows the show's
// stage extras as they are now, and every change goes straight back through the store, so the stage
// and the preview follow each click and each slider step.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <functional>

#include "model/ShowOptions.h"
#include "platform/settings/Settings.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SegmentedPicker.h"
#include "stage/editor/DsmEditorCards.h"
#include "stage/editor/DsmEditorState.h"
#include "stage/editor/LookFavoritesRow.h"
#include "stage/editor/TypeCardValues.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"

namespace qv {

namespace {
// Named inside: the library is compiled as one unit, and other cards have helpers of these names too.
namespace type_card {

// The pickers report an index, so each name list must keep the same length and order as the enum
// array below it. Swapping two names here alone would make a click store the wrong place.
const QStringList kPlaceNames{QStringLiteral("Top"), QStringLiteral("Above clock"), QStringLiteral("Below clock")};
const QStringList kTypefaceNames{QStringLiteral("Sans"), QStringLiteral("Rounded"), QStringLiteral("Mono")};
const QStringList kWeightNames{QStringLiteral("Regular"), QStringLiteral("Medium"), QStringLiteral("Bold"),
                               QStringLiteral("Heavy")};
// These arrays turn a picker's index into the enum value that is written, and through indexOf()
// turn the stored value back into the index that is shown.
constexpr DsmMessagePlace kPlaces[] = {DsmMessagePlace::top, DsmMessagePlace::aboveClock, DsmMessagePlace::belowClock};
constexpr DsmTypeface kTypefaces[] = {DsmTypeface::sans, DsmTypeface::rounded, DsmTypeface::mono};
constexpr DsmTextWeight kWeights[] = {DsmTextWeight::regular, DsmTextWeight::medium, DsmTextWeight::bold,
                                      DsmTextWeight::heavy};

// Gives -1 when the value is not in the array. A combo box given -1 shows no entry, so a new enum
// value has to be added to its array as well as to its name list.
template <class E, std::size_t N> int indexOf(const E (&all)[N], E value) {
    for (std::size_t i = 0; i < N; ++i)
        if (all[i] == value) return int(i);
    return -1;
}

// A width of 0 leaves the label at its natural size; the slider rows pass 72 so that their sliders
// start at the same x.
QLabel* rowLabel(const QString& text, int width, QWidget* parent) {
    QLabel* label = ShellStyle::label(text, QVFonts::system(11), QVChrome::text, parent);
    if (width > 0) label->setFixedWidth(width);
    return label;
}

QLabel* valueLabel(int width, QWidget* parent) {
    QLabel* label = ShellStyle::label(QString(), QVFonts::mono(11), QVChrome::text, parent);
    // A stored value far out of range still shows in full: the field grows rather than cut digits off.
    label->setMinimumWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// refresh() runs for changes that have nothing to do with a given label, so an unchanged text is
// not set again.
void showText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

/// A slider over a range of numbers, in steps (0: fine enough to read as stepless). Only the operator's
/// moves are reported; a value set from the store is shown quietly and is left alone while the knob is held.
class ValueSlider final : public QSlider {
public:
    // QSlider counts in whole numbers, so position 0 stands for range_.lo and each position adds
    // one step_. Size for the message, 20 to 280 in steps of 2, gives positions 0 to 130; a
    // horizontal slider, 6 to 94 with step 0, falls back to 0.01 and gives 0 to 8800.
    ValueSlider(TypeCardRange range, double step, QWidget* parent)
        : QSlider(Qt::Horizontal, parent), range_(range), step_(step > 0 ? step : kFineStep) {
        // Rounding matters because a division by 0.01 can land just under the whole number, and
        // plain truncation would lose the last position.
        setRange(0, int(std::lround((range_.hi - range_.lo) / step_)));
        // Page Up and Page Down move a tenth of the range; the floor of 1 keeps them working on a
        // slider with fewer than ten positions.
        setPageStep(std::max(1, maximum() / 10));
        setFocusPolicy(Qt::StrongFocus);
        // QAbstractSlider emits actionTriggered for drags, keys and the wheel but not for
        // setValue(), which keeps display() from writing back to the store. The signal comes
        // before value() is updated, so the new place has to be read from sliderPosition().
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
            if (onMove_) onMove_(valueAt(sliderPosition()));
        });
    }

    // Changes what the positions mean without moving the knob to match, so display() must follow.
    // Position 74 is size 168 in the message's range (20 + 74 × 2) but 166 in the cue's (18 + 74 ×
    // 2).
    void setRangeOf(TypeCardRange range) {
        if (range.lo == range_.lo && range.hi == range_.hi) return;
        range_ = range;
        const QSignalBlocker quiet(this);
        setRange(0, int(std::lround((range_.hi - range_.lo) / step_)));
        setPageStep(std::max(1, maximum() / 10));
    }
    /// Out-of-range values put the knob at the nearer end.
    void display(double v) {
        // Writes made during a drag can come back here through refresh(), and moving the knob then
        // would fight the pointer.
        if (isSliderDown()) return;
        // This also takes in infinity, which a huge stored position can become once refresh()
        // multiplies it by 100. NaN would pass both comparisons, so callers must hand in a number;
        // the typeCard… getters filter it out.
        const double clamped = v < range_.lo ? range_.lo : (v > range_.hi ? range_.hi : v);
        // The reverse of valueAt(): a horizontal 50 becomes (50 − 6) / 0.01, position 4400. Values
        // between steps go to the nearest one, which changes the knob and not the stored number.
        const int position = int(std::lround((clamped - range_.lo) / step_));
        if (position == value()) return;
        const QSignalBlocker quiet(this);
        setValue(position);
    }
    // The cap keeps the last position from passing range_.hi when the steps do not divide the
    // range evenly or the floating-point sum comes out slightly high.
    double valueAt(int position) const { return std::min(range_.hi, range_.lo + position * step_); }
    // Holds one callback; a second call replaces the first. Until it is set, moves are ignored.
    void onMove(std::function<void(double)> f) { onMove_ = std::move(f); }

private:
    static constexpr double kFineStep = 0.01;
    TypeCardRange range_;
    double step_;
    std::function<void(double)> onMove_;
};

// Callers connect to activated, and the entries must be in the order of the matching enum array.
QComboBox* popUp(const QStringList& entries, const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->addItems(entries);
    combo->setFont(QVFonts::system(11));
    combo->setObjectName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

QPushButton* smallButton(const QString& text, double size, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(QVFonts::system(size));
    // Inside a dialog a push button is auto-default, and Return typed in another field could press
    // it.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 8px; }"));
    return b;
}

class TypeCard final : public QWidget {
public:
    // Builds the rows once, then connects refresh() and runs it. That first refresh() has to stay
    // last, because it dereferences the controls without null checks. The context is held by
    // reference and must outlive the card.
    TypeCard(DsmEditorContext& context, QWidget* parent) : QWidget(parent), context_(context) {
        setObjectName(QStringLiteral("typeCard"));
        auto* card = new QVBoxLayout(this);
        card->setContentsMargins(0, 0, 0, 0);
        card->setSpacing(0);
        card->addWidget(sectionHeader(QStringLiteral("TYPE"), &DsmEditorState::typeOpen, context_.state, this));

        body_ = new QWidget(this);
        body_->setObjectName(QStringLiteral("typeBody"));
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(0, 7, 0, 0);
        column->setSpacing(8);
        card->addWidget(body_);

        // The segments are made from kAllTypeTargets in its own order, so the index reported by
        // chosen leads straight back to the target.
        QStringList targets;
        for (const TypeTarget t : kAllTypeTargets)
            targets << typeTargetRawValue(t);
        target_ = new SegmentedPicker(targets, 11, 10, body_);
        target_->setObjectName(QStringLiteral("typeTarget"));
        connect(target_, &SegmentedPicker::chosen, this, [this](int i) {
            if (i < 0 || i >= int(std::size(kAllTypeTargets))) return;
            // Only the view changes: the controls read the other block's fields.
            context_.state.typeTarget = kAllTypeTargets[i];
            context_.state.publish();
        });
        column->addWidget(pickerRow(QStringLiteral("Text"), target_));

        place_ = new SegmentedPicker(kPlaceNames, 11, 8, body_);
        place_->setObjectName(QStringLiteral("typePlace"));
        connect(place_, &SegmentedPicker::chosen, this, [this](int i) {
            if (i < 0 || i >= int(std::size(kPlaces))) return;
            const DsmMessagePlace place = kPlaces[i];
            // The place is sent with its preset height (0.18, 0.4 or 0.72) because
            // typeCardVertical() lets a stored Y win over the place. With the place alone, a
            // message once moved by the Vertical slider would have no reason to move.
            context_.clocks.setStageMessagePlace(place, typeCardPlaceY(place));
        });
        placeRow_ = pickerRow(QStringLiteral("Place"), place_);
        column->addWidget(placeRow_);

        auto* faces = new QHBoxLayout;
        faces->setSpacing(11);
        typeface_ = popUp(kTypefaceNames, QStringLiteral("typeFont"), body_);
        // QComboBox emits activated for the operator's choice and not for setCurrentIndex(), so
        // refresh() can set the entry without causing a write. currentIndexChanged would not make
        // that difference.
        connect(typeface_, &QComboBox::activated, this, [this](int i) {
            if (i < 0 || i >= int(std::size(kTypefaces))) return;
            // Looked up at the moment of the click, so the write goes to the block the Text picker
            // names now and not the one it named when the card was built.
            const auto field = fields().typeface;
            // The extras keep typeface and weight as raw text, which typeCardTypeface() and
            // typeCardWeight() parse again when the card is redrawn.
            context_.clocks.setStageExtraText(field, std::string(json::toRaw(kTypefaces[i])));
        });
        weight_ = popUp(kWeightNames, QStringLiteral("typeWeight"), body_);
        connect(weight_, &QComboBox::activated, this, [this](int i) {
            if (i < 0 || i >= int(std::size(kWeights))) return;
            const auto field = fields().weight;
            context_.clocks.setStageExtraText(field, std::string(json::toRaw(kWeights[i])));
        });
        for (auto [label, combo] :
             {std::pair{QStringLiteral("Font"), typeface_}, std::pair{QStringLiteral("Weight"), weight_}}) {
            auto* pair = new QHBoxLayout;
            pair->setSpacing(6);
            pair->addWidget(rowLabel(label, 0, body_));
            pair->addWidget(combo);
            faces->addLayout(pair);
        }
        faces->addStretch(1);
        column->addLayout(faces);

        // Horizontal: no value text, and a way back to the middle.
        horizontal_ = new ValueSlider(kTypeCardPositionRange, 0, body_);
        horizontal_->setObjectName(QStringLiteral("typeHorizontal"));
        // The slider works in hundredths and the store in fractions: 50 is written as 0.5. Since
        // the range is 6 to 94, dragging writes 0.06 to 0.94, though a stored value may lie
        // outside that.
        horizontal_->onMove([this](double v) { setPosition(fields().x, v / 100); });
        auto* center = smallButton(QStringLiteral("Center"), 10, body_);
        center->setObjectName(QStringLiteral("typeCenter"));
        // Writes 0.5 rather than unsetting the field: an unset X falls back to the alignment,
        // which could put the text at 0.22 or 0.78.
        connect(center, &QPushButton::clicked, this, [this] { setPosition(fields().x, 0.5); });
        column->addLayout(sliderRow(QStringLiteral("Horizontal"), horizontal_, center));

        vertical_ = new ValueSlider(kTypeCardPositionRange, 0, body_);
        vertical_->setObjectName(QStringLiteral("typeVertical"));
        vertical_->onMove([this](double v) { setPosition(fields().y, v / 100); });
        verticalText_ = valueLabel(28, body_);
        verticalText_->setObjectName(QStringLiteral("typeVerticalText"));
        column->addLayout(sliderRow(QStringLiteral("Vertical"), vertical_, verticalText_));

        // The message's range is just a starting point; refresh() switches it to the range of the
        // chosen target.
        size_ = new ValueSlider(typeCardSizeRange(TypeTarget::message), kTypeCardSizeStep, body_);
        size_->setObjectName(QStringLiteral("typeSize"));
        size_->onMove([this](double v) { setNumber(fields().size, v); });
        sizeText_ = valueLabel(36, body_);
        sizeText_->setObjectName(QStringLiteral("typeSizeText"));
        column->addLayout(sliderRow(QStringLiteral("Size"), size_, sizeText_));

        tracking_ = new ValueSlider(kTypeCardTrackingRange, kTypeCardTrackingStep, body_);
        tracking_->setObjectName(QStringLiteral("typeSpacing"));
        tracking_->onMove([this](double v) { setNumber(fields().tracking, v); });
        trackingText_ = valueLabel(36, body_);
        trackingText_->setObjectName(QStringLiteral("typeSpacingText"));
        column->addLayout(sliderRow(QStringLiteral("Spacing"), tracking_, trackingText_));

        // The context supplies the settings where the favourites are kept, while the styling they
        // apply goes to the show.
        favorites_ = new LookFavoritesRow(context_, context_.settings, body_);
        column->addWidget(favorites_);

        // The card follows two sources: the editor state for the chosen target and the open or
        // closed section, and the document for the styling itself. Using the card as receiver ends
        // both connections when it is destroyed.
        connect(&context_.state, &DsmEditorState::changed, this, [this] { refresh(); });
        connect(&context_.document, &ShowDocument::showOptionsChanged, this, [this] { refresh(); });
        refresh();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Favourites may have been saved in another show or window since the card was last on screen.
        favorites_->reload();
    }

private:
    TypeCardFields fields() const { return typeCardFields(context_.state.typeTarget); }
    // Returns a copy, with every field unset when the show has no extras, so the getters can
    // supply their defaults without a special case.
    DsmStageExtras extras() const { return context_.document.showOptions().dsmExtras.value_or(DsmStageExtras{}); }

    /// Stored, persisted and on stage at once.
    void setNumber(std::optional<double> DsmStageExtras::*field, double v) {
        context_.clocks.setStageExtraNumber(field, v);
    }
    // Takes the stored fraction, not the slider's hundredths; callers divide by 100 first.
    void setPosition(std::optional<double> DsmStageExtras::*field, double fraction) { setNumber(field, fraction); }

    // The row is a widget and not a bare layout so that it can be hidden as a whole, label
    // included, which refresh() does with the Place row.
    QWidget* pickerRow(const QString& label, SegmentedPicker* picker) {
        auto* row = new QWidget(body_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(9);
        layout->addWidget(rowLabel(label, 0, row));
        picker->setParent(row);
        layout->addWidget(picker);
        layout->addStretch(1);
        return row;
    }

    // Returns a layout without a parent; the addLayout() call at the caller takes ownership. The
    // slider has the stretch, so widening the card lengthens it and leaves the label and the
    // trailing widget as they are.
    QHBoxLayout* sliderRow(const QString& label, ValueSlider* slider, QWidget* trailing) {
        auto* row = new QHBoxLayout;
        row->setSpacing(9);
        row->addWidget(rowLabel(label, 72, body_));
        row->addWidget(slider, 1);
        row->addWidget(trailing);
        return row;
    }

    // Reads state and extras afresh and sets the controls from them. Sliders and combo boxes
    // report just the operator's own actions, so showing a value here does not write it back and
    // start a loop.
    void refresh() {
        const DsmEditorState& state = context_.state;
        // A closed section is still kept up to date, so it is right the moment it opens.
        body_->setVisible(state.typeOpen);
        const TypeTarget target = state.typeTarget;
        target_->setCurrent(indexOf(kAllTypeTargets, target));
        // The Place presets belong to the message alone; the cue and the clock are positioned with
        // the two sliders.
        placeRow_->setVisible(target == TypeTarget::message);

        const DsmStageExtras x = extras();
        place_->setCurrent(indexOf(kPlaces, typeCardPlace(x)));
        // An unset field or an unknown text arrives here as the target's default, for example mono
        // for the clock, so the combo box shows that instead of a blank.
        typeface_->setCurrentIndex(indexOf(kTypefaces, typeCardTypeface(x, target)));
        weight_->setCurrentIndex(indexOf(kWeights, typeCardWeight(x, target)));

        horizontal_->display(typeCardHorizontal(x, target) * 100);
        const double vertical = typeCardVertical(x, target) * 100;
        // Knob and text can differ on purpose: a stored Y of 1.2 puts the knob at its end, 94,
        // while the text reads 120.
        vertical_->display(vertical);
        showText(verticalText_, typeCardWholeText(vertical));

        // The range must change before the size is shown, since display() works out the position
        // from it. A clock size of 72 is position 12 in the range from 48, but would be 26 in the
        // message's range from 20.
        size_->setRangeOf(typeCardSizeRange(target));
        const double size = typeCardSize(x, target);
        size_->display(size);
        showText(sizeText_, typeCardWholeText(size));

        const double tracking = typeCardTracking(x, target);
        // The slider ends at 16 while stored spacing is accepted up to 24, so a stored 20 leaves
        // the knob at its right end and the text shows 20.0.
        tracking_->display(tracking);
        showText(trackingText_, typeCardTrackingText(tracking));
    }

    DsmEditorContext& context_;
    // Parent of everything under the header, so hiding it closes the section in one call.
    QWidget* body_ = nullptr;
    SegmentedPicker* target_ = nullptr;
    // Kept beside place_ because the label has to disappear together with the picker.
    QWidget* placeRow_ = nullptr;
    SegmentedPicker* place_ = nullptr;
    QComboBox* typeface_ = nullptr;
    QComboBox* weight_ = nullptr;
    ValueSlider* horizontal_ = nullptr;
    ValueSlider* vertical_ = nullptr;
    QLabel* verticalText_ = nullptr;
    ValueSlider* size_ = nullptr;
    QLabel* sizeText_ = nullptr;
    ValueSlider* tracking_ = nullptr;
    QLabel* trackingText_ = nullptr;
    LookFavoritesRow* favorites_ = nullptr;
};

} // namespace type_card
} // namespace

// The parent owns the card; with a null parent that falls to the caller.
QWidget* makeTypeCard(DsmEditorContext& context, QWidget* parent) { return new type_card::TypeCard(context, parent); }

} // namespace qv
