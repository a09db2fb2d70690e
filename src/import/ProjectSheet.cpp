/*
 * Shows the save-project form and turns whatever ends it into a single answer to ProjectSave.
 * build() creates the widgets once; refresh() copies the store's model into shown_ and from there
 * into the widgets when the model changes. Edits travel the other way: the fields call setters on
 * project_, and the model's change signal brings the result back. The footer buttons, Return,
 * Escape and the window's close button all end in pressPrimary() or pressSecondary(), where
 * answered_ lets only the first through. An application-wide event filter handles the keys and the
 * close request before the widgets see them.
 */
#include "import/ProjectSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "model/BoardTheme.h"
#include "shell/ShowKeymap.h"
#include "shell/icons/ShellIcons.h"
#include "shell/theme/ElidedLabel.h"
#include "shell/theme/HeaderRows.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/QVMotion.h"
#include "shell/theme/ShellStyle.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/files/ProjectSave.h"
#include "store/shell/Sheet.h"

namespace qv {

namespace {

const QColor kSheetFill{18, 23, 34};
const QColor kBandFill{26, 32, 48};
const QColor kLine{44, 53, 72};
const QColor kWellFill{14, 18, 26};
QColor textColor() { return toQColor(QVColor::text); }
QColor mutedColor() { return toQColor(QVColor::muted); }
QColor accentColor() { return toQColor(QVColor::accent); }

QString qs(const std::string& s) { return QString::fromStdString(s); }
// A string_view need not end in a null, so its length is passed along.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString qs(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

/// A rounded (or square) panel filled and optionally outlined, under its children.
class Panel final : public QWidget {
public:
    Panel(QColor fill, double radius, QColor outline = Qt::transparent, QWidget* parent = nullptr)
        : QWidget(parent), fill_(fill), outline_(outline), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so that the outline, centred on the path, covers whole pixels. At
        // a width of 100 the path runs from 0.5 to 99.5 and the pen from 0 to 100, with nothing
        // cut off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(r, radius_, radius_);
        p.fillPath(shape, fill_);
        // The default outline is transparent and is skipped altogether.
        if (outline_.alpha() > 0) p.strokePath(shape, QPen(outline_, 1));
    }

private:
    QColor fill_, outline_;
    double radius_;
};

QWidget* divider() {
    // Made without a parent, like the labels below; the layout it is added to gives it one.
    auto* line = new Panel(kLine, 0);
    line->setFixedHeight(1);
    return line;
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, bool wrap = false) {
    QLabel* l = ShellStyle::label(text, font, color, nullptr);
    // Plain text, so that characters such as "<" in a text are shown and not read as markup.
    l->setTextFormat(Qt::PlainText);
    if (wrap) {
        l->setWordWrap(true);
        // Wraps inside the column instead of widening it.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->setMinimumWidth(40);
    }
    return l;
}

ElidedLabel* lineLabel(const QFont& font, const QColor& color) {
    auto* l = new ElidedLabel;
    l->setFont(font);
    // Written as #AARRGGBB, which keeps the colour's alpha in the style sheet.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

QLabel* sectionLabel(const QString& word) {
    return textLabel(word.toUpper(), QVFonts::tracked(QVFonts::system(10, QFont::Bold), 0.6), mutedColor());
}

QLabel* symbolLabel(std::string_view symbol, const QColor& color, double size, QFont::Weight weight) {
    auto* l = new QLabel;
    // The label is in no window yet whose pixel ratio could be asked for, so the pixmap is drawn
    // at a fixed 2.0.
    l->setPixmap(ShellIcons::pixmap(symbol, color, size, weight, 2.0));
    // Rounded up with a pixel to spare on each side: a symbol of 18 gets a box of 20.
    l->setFixedSize(int(std::ceil(size)) + 2, int(std::ceil(size)) + 2);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The two looks must keep different border colours: refresh() compares the border to tell whether
// a chip has to change.
QVButton::Look chipLook(bool selected) {
    QVButton::Look look;
    look.foreground = textColor();
    look.radius = 8;
    if (selected) {
        look.background = withAlpha(accentColor(), 0.22);
        look.border = accentColor();
        look.borderWidth = 1.5;
    } else {
        look.background = kWellFill;
        look.border = kLine;
    }
    return look;
}

/// A preview that wraps onto at most two lines at whatever width it gets.
class PreviewLabel final : public QLabel {
public:
    PreviewLabel() {
        setTextFormat(Qt::PlainText);
        setFont(QVFonts::mono(11));
        setStyleSheet(QStringLiteral("color: %1;").arg(accentColor().name(QColor::HexArgb)));
        // The text's own width is ignored, so a long preview takes the column's width instead of
        // setting it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(40);
    }
    void setFullText(const QString& text) {
        // Kept apart from text(), which holds the line breaks and ellipsis for one width and could
        // not be wrapped again for another.
        full_ = text;
        rewrap();
    }
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        rewrap();
    }

private:
    void rewrap() {
        // Before the first layout the label may have hardly any width; the floor matches its
        // minimum of 40.
        const int room = std::max(40, contentsRect().width());
        const QString shown = ProjectSheet::wrapped(full_, fontMetrics(), room, 2);
        // Setting the same text again would ask for a new layout, which can resize the label and
        // lead back here; the comparison ends that circle.
        if (shown != text()) setText(shown);
    }
    QString full_;
};

const char* title(SaveProjectPurpose purpose) {
    switch (purpose) {
    case SaveProjectPurpose::save: return "Save Project";
    case SaveProjectPurpose::saveAs: return "Save Project As";
    case SaveProjectPurpose::newShow: return "New Project";
    }
    // Reached only by a value outside the enum, since the switch returns for each purpose.
    return "";
}

const char* subtitle(SaveProjectPurpose purpose) {
    switch (purpose) {
    case SaveProjectPurpose::save: return "Update this project on disk";
    case SaveProjectPurpose::saveAs: return "Choose where this show lives";
    case SaveProjectPurpose::newShow: return "Name it and decide how media is stored before you build the board";
    }
    return "";
}

} // namespace

ProjectSheet::ProjectSheet(ProjectSave& project, ViewServices& services, QWidget* parent)
    : QWidget(parent), project_(project), services_(services) {
    setObjectName(QStringLiteral("ProjectSheet"));
    setFixedSize(kFrame);
    // Has to come before refresh(), which writes to the widgets without checking them.
    build();
    connect(&project_, &ProjectSave::saveProjectModelChanged, this, &ProjectSheet::refresh);
    refresh();
    // Return and Escape are the sheet's buttons, taken before the dialog's own handling; a filter installed
    // later than the show's keymap runs first.
    qApp->installEventFilter(this);
}

ProjectSheet::~ProjectSheet() = default;

QString ProjectSheet::shortPath(const QString& path) {
    const QString home = QDir::homePath();
    // The slash after the home path matters: with a home of /home/user, /home/user/Shows becomes
    // ~/Shows while /home/user2/Shows stays as it is. A home of "/" is left out, so the root is
    // not shown as a tilde.
    if (!home.isEmpty() && home != QLatin1String("/") &&
        (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// Breaks `text` into at most `lines` pieces joined by newlines and elides the last when text
// remains. An empty text gives an empty string.
QString ProjectSheet::wrapped(const QString& text, const QFontMetrics& metrics, int width, int lines) {
    QStringList out;
    int start = 0;
    while (start < text.size() && int(out.size()) < lines) {
        // Greedy: the longest piece that fits (found by halving), broken after a space when there is one.
        int fits = 0, over = int(text.size()) - start + 1;
        // `fits` characters are known to fit and `over` are too many, or one past the end. With 10
        // characters left and room for 6, the pair goes from 0/11 to 5/11, 5/8, 6/8 and 6/7, and
        // stops with 6.
        while (over - fits > 1) {
            const int mid = (fits + over) / 2;
            (metrics.horizontalAdvance(text.mid(start, mid)) <= width ? fits : over) = mid;
        }
        int end = start + std::max(fits, 1); // one character wider than the room still moves on
        // If the next character is a space, the piece already ends with a whole word and needs no
        // step back.
        if (end < text.size() && text.at(end) != QLatin1Char(' ')) {
            const int space = text.lastIndexOf(QLatin1Char(' '), end - 1);
            // With room for 8 characters, "Media and Backups" would be cut inside "and"; the last
            // space is at 5, so the piece ends at 6 and the next starts with "and". A word that
            // fills the whole piece has no space to go back to and is cut where the room ends.
            if (space > start) end = space + 1;
        }
        // On the last permitted line everything still left is elided as one, so the ellipsis shows
        // that text is missing.
        if (int(out.size()) == lines - 1 && end < text.size()) {
            out << metrics.elidedText(text.mid(start), Qt::ElideRight, width);
            start = int(text.size());
            break;
        }
        // Trimming drops the space at the break, which may sit at the end of this piece or at the
        // start of the next.
        out << text.mid(start, end - start).trimmed();
        start = end;
    }
    return out.join(QLatin1Char('\n'));
}

void ProjectSheet::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A single widget holds everything, so that refresh() can hide the whole form when there is no
    // model.
    content_ = new QWidget;
    outer->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(divider());
    // Only the body stretches; in the fixed frame the header and footer keep their height and the
    // body scrolls if it needs more.
    column->addWidget(buildBody(), 1);
    column->addWidget(divider());
    column->addWidget(buildFooter());
}

QWidget* ProjectSheet::buildHeader() {
    auto* band = new Panel(kBandFill, 0);
    headerIcon_ = new QLabel;
    headerIcon_->setFixedSize(20, 20);
    headerIcon_->setAlignment(Qt::AlignCenter);
    // Empty here, like the title and icon: they depend on the purpose, which refresh() reads from
    // the model.
    subtitle_ = textLabel({}, QVFonts::system(11), mutedColor(), true);
    subtitle_->setObjectName(QStringLiteral("projectSheetSubtitle"));
    SheetHeader header;
    header.titleFont = QVFonts::system(15, QFont::DemiBold);
    header.titleColor = textColor();
    header.icon = headerIcon_;
    header.subtitle = subtitle_;
    header.margins = {16, 10, 16, 10};
    header.spacing = 12;
    header.titlesTakeRoom = true;
    // The helper creates the title label itself and returns it, while the icon and subtitle are
    // passed in.
    title_ = sheetHeader(header, nullptr, band).title;
    title_->setTextFormat(Qt::PlainText);
    title_->setObjectName(QStringLiteral("projectSheetTitle"));
    return band;
}

QWidget* ProjectSheet::buildBody() {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The viewport and the content paint no background, so the colour from the sheet's
    // paintEvent() shows through.
    scroll->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    // Name
    auto* nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(5);
    nameBlock->addWidget(sectionLabel(QStringLiteral("Name")));
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("projectName"));
    name_->setPlaceholderText(QStringLiteral("Show name"));
    name_->setFont(QVFonts::system(13, QFont::Medium));
    // Fires for typing but not for setText(), so a name written by refresh() is not sent back to
    // the store.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { project_.setSaveProjectName(text.toStdString()); });
    nameBlock->addWidget(name_);
    column->addLayout(nameBlock);

    // Location: the folder to choose, with what a save makes there.
    locationSection_ = new QWidget;
    // A widget of its own, not just a layout, so that refresh() can show or hide the section in
    // one step; the file section below is its counterpart.
    auto* location = new QVBoxLayout(locationSection_);
    location->setContentsMargins(0, 0, 0, 0);
    location->setSpacing(6);
    location->addWidget(sectionLabel(QStringLiteral("Location")));
    locationBox_ = new Panel(kWellFill, 8, kLine);
    locationBox_->setObjectName(QStringLiteral("locationBox"));
    auto* box = new QHBoxLayout(locationBox_);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(10);
    box->addWidget(symbolLabel("folder.fill", toQColor(QVColor::footerChip), 18, QFont::Normal));
    auto* folderText = new QVBoxLayout;
    folderText->setSpacing(2);
    folderName_ = lineLabel(QVFonts::system(13, QFont::DemiBold), textColor());
    folderPath_ = lineLabel(QVFonts::system(11), mutedColor());
    folderText->addWidget(folderName_);
    folderText->addWidget(folderPath_);
    box->addLayout(folderText, 1);
    box->addSpacing(4);
    change_ = new QPushButton(QStringLiteral("Change\u2026"));
    // In a dialog push buttons are auto-default, and a focused one would take the default role
    // from the primary button.
    change_->setAutoDefault(false);
    connect(change_, &QPushButton::clicked, this, [this] { project_.pickSaveProjectLocation(); });
    box->addWidget(change_);
    location->addWidget(locationBox_);
    auto* preview = new PreviewLabel;
    preview->setObjectName(QStringLiteral("projectPreview"));
    preview_ = preview;
    location->addWidget(preview_);
    column->addWidget(locationSection_);

    // File: a plain save updates the file the show came from.
    fileSection_ = new QWidget;
    auto* file = new QVBoxLayout(fileSection_);
    file->setContentsMargins(0, 0, 0, 0);
    file->setSpacing(6);
    file->addWidget(sectionLabel(QStringLiteral("File")));
    fileBox_ = new Panel(kWellFill, 8);
    fileBox_->setObjectName(QStringLiteral("fileBox"));
    auto* fileRow = new QHBoxLayout(fileBox_);
    fileRow->setContentsMargins(12, 12, 12, 12);
    fileRow->setSpacing(8);
    fileRow->addWidget(symbolLabel("doc.fill", accentColor(), 16, QFont::Normal));
    fileName_ = lineLabel(QVFonts::system(13, QFont::DemiBold), textColor());
    fileRow->addWidget(fileName_, 1);
    revealFile_ = new QPushButton(QStringLiteral("Reveal"));
    revealFile_->setAutoDefault(false);
    revealFile_->setFont(QVFonts::system(11));
    connect(revealFile_, &QPushButton::clicked, this, [this] {
        // linkedPath is set only for some models, so it is checked before it is followed.
        if (shown_ && shown_->linkedPath) services_.prompter().reveal(*shown_->linkedPath);
    });
    fileRow->addWidget(revealFile_);
    file->addWidget(fileBox_);
    column->addWidget(fileSection_);

    // Media
    auto* media = new QVBoxLayout;
    media->setSpacing(8);
    media->addWidget(sectionLabel(QStringLiteral("Media")));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const ProjectMediaMode mode : kProjectMediaModes) {
        auto* chip = new QVButton(qs(projectMediaModeLabel(mode)));
        chip->setObjectName(QStringLiteral("mediaChip.") + qs(projectMediaModeLabel(mode)));
        chip->setPadding(QMargins(8, 11, 8, 11));
        chip->setPressScale(0.97);
        // Each chip starts unselected; the first refresh() marks the one for the model's mode.
        chip->setLook(chipLook(false));
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Only tells the store. The chip changes its look when the model's change signal leads to
        // refresh(), so the chips cannot disagree with the model. `mode` is captured by value
        // because it ends with the loop pass.
        connect(chip, &QVButton::clicked, this, [this, mode] { project_.setSaveProjectMediaMode(mode); });
        chips->addWidget(chip, 1);
        chips_[mode] = chip;
    }
    media->addLayout(chips);
    modeDescription_ = textLabel({}, QVFonts::system(11), mutedColor(), true);
    modeDescription_->setObjectName(QStringLiteral("mediaModeDescription"));
    media->addWidget(modeDescription_);
    column->addLayout(media);

    // The folder of its own, with what it holds.
    createFolderRow_ = new QWidget;
    auto* folderRow = new QVBoxLayout(createFolderRow_);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->setSpacing(2);
    createFolder_ = new QCheckBox(QStringLiteral("Create folder for this project"));
    createFolder_->setFont(QVFonts::system(12, QFont::Medium));
    // clicked comes from the user alone, where toggled would also fire for the setChecked() in
    // refresh() and write the value back.
    connect(createFolder_, &QCheckBox::clicked, this, [this](bool on) { project_.setSaveProjectCreateFolder(on); });
    folderRow->addWidget(createFolder_);
    auto* folderNote = textLabel(QStringLiteral("Makes \u201cName/Name.quorvale\u201d plus Media/ and Backups/ inside. "
                                                "Rename or date the folder later for versions."),
                                 QVFonts::system(10), mutedColor(), true);
    // Under the box's text, not under the box.
    folderNote->setContentsMargins(createFolder_->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6, 0, 0, 0);
    folderRow->addWidget(folderNote);
    column->addWidget(createFolderRow_);

    showOnNewBlank_ = new QCheckBox(QStringLiteral("Show when starting a new blank show"));
    showOnNewBlank_->setFont(QVFonts::system(12));
    connect(showOnNewBlank_, &QCheckBox::clicked, this, [this](bool on) { project_.setSaveProjectShowOnNewBlank(on); });
    column->addWidget(showOnNewBlank_);

    summaryBox_ = new Panel(kWellFill, 6);
    summaryBox_->setObjectName(QStringLiteral("summaryBox"));
    auto* summary = new QVBoxLayout(summaryBox_);
    summary->setContentsMargins(8, 8, 8, 8);
    summary_ = textLabel({}, QVFonts::system(10), mutedColor(), true);
    summary_->setObjectName(QStringLiteral("mediaSummary"));
    summary->addWidget(summary_);
    column->addWidget(summaryBox_);
    // Takes up the spare height, so that hidden sections leave their gap at the bottom and not
    // between the rows.
    column->addStretch(1);

    scroll->setWidget(content);
    return scroll;
}

QWidget* ProjectSheet::buildFooter() {
    auto* band = new Panel(kBandFill, 0);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    // Has no text yet: refresh() names it by purpose, in step with the answer pressSecondary()
    // gives.
    secondary_ = new QPushButton;
    secondary_->setAutoDefault(false);
    connect(secondary_, &QPushButton::clicked, this, &ProjectSheet::pressSecondary);
    row->addWidget(secondary_);
    row->addStretch(1);
    revealLocation_ = new QPushButton(QStringLiteral("Reveal Location"));
    revealLocation_->setAutoDefault(false);
    connect(revealLocation_, &QPushButton::clicked, this, [this] {
        // Uses the sheet's own copy, so the button reveals the folder that is on display.
        if (shown_) services_.prompter().reveal(shown_->options.parentDirectory);
    });
    row->addWidget(revealLocation_);
    primary_ = new QPushButton;
    primary_->setObjectName(QStringLiteral("projectSheetPrimary"));
    primary_->setDefault(true);
    primary_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %1; "
                                           "font-weight: 600; } QPushButton:pressed { background: %3; }")
                                .arg(accentColor().name(), textColor().name(), accentColor().darker(125).name()));
    connect(primary_, &QPushButton::clicked, this, &ProjectSheet::pressPrimary);
    row->addWidget(primary_);
    return band;
}

void ProjectSheet::pressPrimary() {
    // The answer goes once; the store closes the sheet and drops its model a turn later.
    if (!project_.saveProjectModel() || answered_) return;
    // A copy, not a reference into the model, which goes away once the answer has been dealt with.
    const SaveProjectOptions options = project_.saveProjectModel()->options;
    // Set before the call, so a refresh() or a second press that happens during it already finds
    // the sheet answered.
    answered_ = true;
    project_.finishSaveProject(SaveProjectSheetResult::saved(options));
}

// The left footer button, Escape and the window's close button all come here. For a new show the
// answer is "skipped", for both other purposes "cancelled".
void ProjectSheet::pressSecondary() {
    if (!project_.saveProjectModel() || answered_) return;
    const bool newShow = project_.saveProjectModel()->purpose == SaveProjectPurpose::newShow;
    answered_ = true;
    project_.finishSaveProject(newShow ? SaveProjectSheetResult::skipped() : SaveProjectSheetResult::cancelled());
}

void ProjectSheet::refresh() {
    const auto& model = project_.saveProjectModel();
    // An answered sheet keeps showing its last state while it closes; without a model it shows nothing.
    if (answered_) return;
    content_->setVisible(model.has_value());
    if (!model) return;
    // A copy, so the reveal buttons and the preview have something to read after the store drops
    // its model.
    shown_ = model;
    // Needs shown_ to be up to date, since escapeCancels() reads the purpose from it.
    markEscape();
    const SaveProjectModel& m = *shown_;
    const SaveProjectOptions& o = m.options;
    const bool newShow = m.purpose == SaveProjectPurpose::newShow;
    // Decides between the two sections: a linked save shows its file, and any other shows the
    // location to choose.
    const bool linked = m.isLinkedSave();

    headerSymbol_ = newShow ? QStringLiteral("plus.rectangle.on.folder") : QStringLiteral("square.and.arrow.down");
    headerIcon_->setPixmap(
        ShellIcons::pixmap(headerSymbol_.toStdString(), accentColor(), 17, QFont::DemiBold, devicePixelRatioF()));
    title_->setText(QString::fromUtf8(title(m.purpose)));
    subtitle_->setText(QString::fromUtf8(subtitle(m.purpose)));

    // A field being typed in is never written back from the store.
    if (!name_->hasFocus() && name_->text() != qs(o.projectName)) name_->setText(qs(o.projectName));

    locationSection_->setVisible(!linked);
    fileSection_->setVisible(linked);
    const QString parent = qs(o.parentDirectory);
    // filename() is empty for a root such as "/" or a path that ends in a slash; the full path is
    // shown then. "/home/user/Shows" shows as "Shows".
    folderName_->setFullText(qs(o.parentDirectory.filename().string().empty() ? o.parentDirectory.string()
                                                                               : o.parentDirectory.filename().string()));
    folderPath_->setFullText(shortPath(parent));
    folderPath_->setToolTip(parent);
    refreshPreview();
    if (m.linkedPath) {
        fileName_->setFullText(qs(m.linkedPath->filename().string()));
        fileName_->setToolTip(qs(*m.linkedPath));
    }

    for (auto& [mode, chip] : chips_) {
        const bool selected = o.mediaMode == mode;
        chip->setLabelFont(QVFonts::system(12, selected ? QFont::DemiBold : QFont::Medium));
        // Only a chip whose selection changed gets a new look and its motion. Going from one mode
        // to another touches two chips, and typing in the name field touches none.
        if (chip->look().border != chipLook(selected).border) chip->setLook(chipLook(selected), QVMotion::chip());
    }
    modeDescription_->setText(qs(projectMediaModeDescription(o.mediaMode)));

    createFolderRow_->setVisible(!linked);
    createFolder_->setChecked(o.createProjectFolder);
    showOnNewBlank_->setVisible(newShow);
    showOnNewBlank_->setChecked(o.showOnNewBlank);
    // Hidden for a new show, and also when there is no summary, so no empty box is left behind.
    summaryBox_->setVisible(!newShow && !m.mediaSummary.empty());
    summary_->setText(qs(m.mediaSummary));

    secondary_->setText(newShow ? QStringLiteral("Skip for now") : QStringLiteral("Cancel"));
    secondary_->setToolTip(newShow ? QStringLiteral("Start building without a project file \u2014 save later with Ctrl+S")
                                   : QString());
    revealLocation_->setVisible(!newShow);
    // "&&": a single ampersand would mark a shortcut letter.
    primary_->setText(newShow ? QStringLiteral("Save && Start") : QStringLiteral("Save"));
}

void ProjectSheet::refreshPreview() {
    // resizeEvent() also leads here and can come before any model has been shown.
    if (!shown_) return;
    // Valid because buildBody() stores nothing but a PreviewLabel in this member; a different
    // label type there would break the cast.
    auto* preview = static_cast<PreviewLabel*>(preview_);
    preview->setFullText(qs(shown_->options.outcomeLine()));
    preview->setToolTip(qs(shown_->options.projectURL()));
}

void ProjectSheet::handleKey(int key) {
    // Anything but Escape presses the primary button, so callers must pass only Return, Enter or
    // Escape.
    if (key == Qt::Key_Escape)
        pressSecondary();
    else
        pressPrimary();
}

// True for save and save as, and while no model has been shown. False for a new show, where Escape
// does not press "Skip for now".
bool ProjectSheet::escapeCancels() const { return !shown_ || shown_->purpose != SaveProjectPurpose::newShow; }

void ProjectSheet::markEscape() {
    // A sheet not yet placed in a dialog is its own window, and there is nothing to mark.
    // showEvent() calls this again when the host is known.
    if (window() != this) window()->setProperty(ShowKeymap::kAnswersEscapeProperty, escapeCancels());
}

bool ProjectSheet::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // The filter sits on the application and sees the events of every object, so the cheap test on
    // the type comes first.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::Close) return false;
    // The widget check must precede the cast, because objects that are no widgets pass through
    // here too. Keys for other windows are left alone.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window()) return false;
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        if (!shown_) return false; // an empty sheet closes as any dialog does
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl, Alt and Meta strokes stay commands.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        // Once, where the stroke first arrives, not again while it travels up to the parents.
        QWidget* focus = QApplication::focusWidget();
        // With a focus widget only that widget's event counts, and without one only the window's.
        if (focus ? watched != focus : watched != window()) return false;
        // Escape that no Cancel of the sheet answers (with Shift, or a new show's) is the show's stop: the
        // show keyboard takes it.
        if (key->key() == Qt::Key_Escape && ((key->modifiers() & Qt::ShiftModifier) || !escapeCancels())) return false;
        // The override is taken so that no shortcut claims the key; the press itself acts.
        event->accept();
        // Holds for each key that got this far, letters included: Qt then skips its shortcuts and
        // sends the key on as an ordinary press, so a letter ends up in the name field.
        if (type == QEvent::ShortcutOverride) return true;
        const int k = key->key();
        // Return presses the primary button whichever widget has the focus, even the left footer
        // button.
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            handleKey(k);
            return true;
        }
        // Every other key is the sheet's own widgets': its window owns its keys (see showEvent).
        return false;
    }
    // Looks only at the host window's own close event, and only when the sheet is embedded in one.
    if (type == QEvent::Close && watched == window() && window() != this) {
        // The window's close button answers like the left footer button; the store then closes the sheet.
        if (event->spontaneous() && !answered_) {
            // A spontaneous close comes from the window system. The store's own close is not
            // spontaneous and passes, as does any close after the answer; caught here, it would
            // keep the sheet open for good.
            pressSecondary();
            event->ignore();
            return true;
        }
    }
    return false;
}

void ProjectSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Typing a name is the sheet's: in the stacks workspace the show's keymap would take Space and the
    // arrows as GO and standby even in a text field.
    window()->setProperty(ShowKeymap::kOwnsKeysProperty, true);
    // Done again here because the constructor's refresh() may have run before the sheet was in its
    // final window.
    markEscape();
}

void ProjectSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The ground for the whole sheet: it shows through the transparent body and is all that
    // remains when content_ is hidden.
    p.fillRect(rect(), kSheetFill);
}

void ProjectSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshPreview();
}

} // namespace qv
