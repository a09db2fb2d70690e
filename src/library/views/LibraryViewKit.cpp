#include "library/views/LibraryViewKit.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "shell/icons/ShellIcons.h"
#include "shell/theme/QVChrome.h"

namespace qv::libraryviews {

QVBoxLayout* windowColumn(QWidget* window) {
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, kWindowBg);
    pal.setColor(QPalette::WindowText, toQColor(QVColor::text));
    window->setPalette(pal);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void RefreshOnce::request() {
    if (pending_) return;
    pending_ = true;
    // The owner is the view holding this: a view gone before the turn runs nothing.
    QTimer::singleShot(0, owner_, [this] {
        if (!pending_) return;
        pending_ = false;
        run_();
    });
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    // The application's style sheet colours labels; a colour of its own wins only this way.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return l;
}

QWidget* band(const QColor& color, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    return w;
}

QWidget* divider(QWidget* parent) {
    QWidget* line = band(kDivider, parent);
    line->setFixedHeight(1);
    return line;
}

QPushButton* symbolButton(const QString& text, const char* symbol, QWidget* parent) {
    auto* b = new QPushButton(ShellIcons::icon(symbol, toQColor(QVColor::text), 14), text, parent);
    b->setIconSize(QSize(14, 14));
    return b;
}

std::string formatFileSize(std::int64_t bytes) {
    if (bytes < 1) return "\u2014";
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    char buf[64];
    const double b = double(bytes);
    // Kilobytes whole, megabytes to one place, larger units to two, as the file manager shows them.
    if (b < 999.5e3) {
        std::snprintf(buf, sizeof buf, "%.0f KB", b / 1e3);
    } else if (b < 999.95e6) {
        std::snprintf(buf, sizeof buf, "%.1f MB", b / 1e6);
    } else if (b < 999.995e9) {
        std::snprintf(buf, sizeof buf, "%.2f GB", b / 1e9);
    } else {
        std::snprintf(buf, sizeof buf, "%.2f TB", b / 1e12);
    }
    return buf;
}

} // namespace qv::libraryviews
