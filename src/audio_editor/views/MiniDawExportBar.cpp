/*
 * Builds the row of export controls and keeps it in step with the editor state. The user's format
 * choice is written to the state, and the destination buttons open the bounce prompt for their own
 * destination unless a bounce is running. In the other direction, the state's changed signal runs
 * refresh(), which sets the buttons, the picker and the last file's name from the state. The
 * folder text is read once at construction and is not part of that refresh.
 */
#include "audio_editor/views/MiniDawExportBar.h"

#include "audio_editor/MiniDawEditorState.h"
#include "audio_editor/MiniDawExport.h"
#include "audio_editor/views/EditorColors.h"
#include "audio_editor/views/MiniDawBarWidgets.h"
#include "model/json/JsonFwd.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/theme/ThemedWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <filesystem>

namespace qv::audioeditor {

namespace {

// Plain text is forced because a QLabel otherwise guesses the format and may render text that
// looks like markup.
QLabel* barText(const QString& text, const QFont& font, QWidget* parent) {
    QLabel* label = ShellStyle::label(text, font, tone(QVColor::muted), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The order of this table is also the order of the picker's rows, so a row index converts to a
// format and back without a separate map.
const auto& formats() { return json::EnumStrings<MiniDawBounceFormat>::items; }

} // namespace

MiniDawExportBar::MiniDawExportBar(MiniDawEditorState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const QFont small = QVFonts::system(10);

    row->addWidget(barText(QStringLiteral("Format"), small, this));
    format_ = new QComboBox(this);
    format_->setFixedWidth(140);
    format_->setFocusPolicy(Qt::NoFocus); // Space belongs to the transport
    format_->setFont(QVFonts::system(11));
    // All four colours go into a single arg() call, which replaces every occurrence of a
    // placeholder at once; %1 and %2 serve both the closed box and its list.
    format_->setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 5px;"
                                          " padding: 2px 8px; }"
                                          "QComboBox QAbstractItemView { background: %1; color: %2;"
                                          " selection-background-color: %4; }")
                               .arg(tone(QVColor::mode).name(), tone(QVColor::text).name(), tone(QVColor::border).name(),
                                    tone(QVColor::accent).name()));
    for (const auto& [format, name] : formats()) format_->addItem(QString::fromUtf8(name.data(), int(name.size())));
    // activated fires only for a choice made by the user, not for setCurrentIndex(), so refresh()
    // can move the picker without writing the format back to the state.
    connect(format_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(formats().size())) return;
        state_.bounceFormat = formats()[std::size_t(index)].first;
        state_.touch();
    });
    row->addWidget(format_);

    // The same string is used for the file button's tooltip and for the folder text further along,
    // so the two agree for the life of the bar.
    const QString folder = QString::fromStdString(MiniDawExport::of(state_).folderLabel());
    file_ = makeBarButton(QStringLiteral("Bounce / Export File…"), "square.and.arrow.up", BarButtonSize::regular,
                          QStringLiteral("Save mixdown · opens last folder (") + folder + QStringLiteral(") · browse to change"),
                          this);
    setBarButtonTint(file_, tone(QVColor::accent));
    board_ = makeBarButton(QStringLiteral("Add to Board"), "square.grid.3x3", BarButtonSize::regular, QString(), this);
    stack_ = makeBarButton(QStringLiteral("Add to Stack"), "list.bullet", BarButtonSize::regular, QString(), this);
    reset_ = makeBarButton(QStringLiteral("Reset markers"), "", BarButtonSize::small,
                           QStringLiteral("Reset bounce In/Out markers to full project content (does not change clips)"),
                           this);
    // The destination is captured by value in each handler, since this array is local to the
    // constructor and is gone before the first click.
    const std::pair<QPushButton*, BounceDestination> destinations[] = {
        {file_, BounceDestination::file}, {board_, BounceDestination::board}, {stack_, BounceDestination::stack}};
    for (const auto& [button, destination] : destinations) {
        connect(button, &QPushButton::clicked, this, [this, destination] {
            // Checks the state itself at the moment of the click, so a bounce that began before
            // refresh() could disable the button still blocks a second prompt.
            if (state_.isBusy) return;
            MiniDawExport::of(state_).presentBouncePrompt(destination);
        });
        row->addWidget(button);
    }
    connect(reset_, &QPushButton::clicked, this, [this] { MiniDawExport::of(state_).resetMarkers(); });
    row->addWidget(reset_);
    row->addStretch(1);

    row->addWidget(themed::makeElidedLabel(QString::fromUtf8(kHint), small, tone(QVColor::muted), this));
    folder_ = themed::makeElidedLabel(folder, QVFonts::mono(10), tone(QVColor::muted), this);
    folder_->setToolTip(QStringLiteral("Default bounce folder (last used): ") + folder);
    row->addWidget(folder_);
    last_ = themed::makeElidedLabel(QString(), small, tone(QVColor::muted), this);
    row->addWidget(last_);

    connect(&state_, &MiniDawEditorState::changed, this, &MiniDawExportBar::refresh);
    // The first call gives the new bar its starting state: the picker leaves its default first row
    // for the state's format, and the empty last-file label is hidden if nothing has been bounced.
    refresh();
}

// Runs on every changed signal and reads everything from the state, so repeated calls are
// harmless. The picker and the Reset markers button stay enabled during a bounce.
void MiniDawExportBar::refresh() {
    const bool busy = state_.isBusy;
    for (QPushButton* button : {file_, board_, stack_}) button->setEnabled(!busy);
    file_->setText(busy ? QStringLiteral("Bouncing…") : QStringLiteral("Bounce / Export File…"));
    // The index is set only when it differs from the current one. A format that is not in the
    // table leaves the picker as it was.
    for (std::size_t i = 0; i < formats().size(); ++i)
        if (formats()[i].first == state_.bounceFormat && format_->currentIndex() != int(i)) format_->setCurrentIndex(int(i));
    if (state_.lastBounceURL) {
        // The label shows only the last part of the path and the tooltip shows all of it:
        // "/mixes/take/song.wav" reads as "song.wav".
        const std::filesystem::path file(*state_.lastBounceURL);
        last_->setFullText(QString::fromStdString(file.filename().string()));
        last_->setToolTip(QString::fromStdString(*state_.lastBounceURL));
        last_->show();
    } else {
        // Hiding the label also takes it out of the row's layout, so no gap is left at the end.
        last_->hide();
    }
}

} // namespace qv::audioeditor
