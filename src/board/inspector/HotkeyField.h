#pragma once
// The inspector's Hotkey value: shows the pad's key, and once clicked waits for the next bare key to bind
// it. It is a read-only line edit so that the show keyboard, which leaves a focused text field its keys,
// fires nothing while a key is being chosen. Escape stays the show's stop; leaving the field gives up.
#include <QLineEdit>

#include <optional>
#include <string>

namespace qv {

class HotkeyField : public QLineEdit {
    Q_OBJECT
public:
    explicit HotkeyField(QWidget* parent = nullptr);

    /// The pad's key as the store holds it; shown whenever no key is being waited for.
    void showKey(const std::optional<std::string>& key);
    bool listening() const { return hasFocus(); }

signals:
    /// The field took the focus and waits for a key.
    void listeningStarted();
    /// A bare key typing one character was pressed; nothing: Delete or Backspace (clear the key).
    void keyChosen(std::optional<std::string> key);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showShown();
    std::optional<std::string> key_;
};

} // namespace qv
