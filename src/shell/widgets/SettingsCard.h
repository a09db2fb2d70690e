#pragma once
// The titled, bordered panel every settings pane lays its controls out in: a title, an optional subtitle
// that may wrap, and the pane's controls, 12 px apart, 16 px inside a rounded panel that spans the pane's
// whole width. A subtitle that is given but empty still takes its place. The card keeps no state; every
// control inside reads and writes the store.
#include <QWidget>

#include <optional>

class QLabel;
class QLayout;
class QVBoxLayout;

namespace qv {

class SettingsCard final : public QWidget {
    Q_OBJECT
public:
    SettingsCard(const QString& title, std::optional<QString> subtitle = std::nullopt, QWidget* parent = nullptr);

    /// Adds a view of the card's body, 12 px from its neighbours: leading-aligned at its own width, or across
    /// the card when it asks for width (a horizontal policy that expands or is ignored: wrapping text).
    template <class W> W* add(W* widget) {
        addWidget(widget);
        return widget;
    }
    void addWidget(QWidget* widget);
    /// A row or block with its own inner spacing.
    void addLayout(QLayout* layout);

    QLabel* titleLabel() const { return title_; }
    /// Null when the card has no subtitle.
    QLabel* subtitleLabel() const { return subtitle_; }

    // Geometry and colours the hub's frame shares.
    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 12;
    static constexpr double kRadius = 12;
    static QColor fill();   // 26, 32, 48
    static QColor stroke(); // 44, 53, 72

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* stack_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

/// The column a pane's cards stand in: 14 px apart, each card (and each view that expands) the column's full
/// width.
class SettingsColumn final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsColumn(QWidget* parent = nullptr);
    template <class W> W* add(W* widget) {
        addWidget(widget);
        return widget;
    }
    void addWidget(QWidget* widget);
    static constexpr int kSpacing = 14;

private:
    QVBoxLayout* column_ = nullptr;
};

/// An explanatory line under a settings control: 11 px system text in the muted colour, wrapping.
QLabel* settingsNote(const QString& text, QWidget* parent = nullptr);

/// The line that says a pane's settings belong to the project: the project symbol in the accent colour
/// and `text` in 11 px muted type, 8 px apart (objects "<name>", "<name>Icon", "<name>Text").
QWidget* projectLine(const QString& text, const QString& name, QWidget* parent = nullptr);

/// The audio pages' project note, across the pane's width.
QWidget* projectNote(QWidget* parent = nullptr);

} // namespace qv
