#pragma once
// A pad's key, shown as text; once clicked it takes the next bare key pressed as the pad's new key. A
// read-only line edit, because key presses in a focused text field fire no pad, so choosing a key fires
// nothing. Escape still stops the sound; moving the focus away ends the choosing unchanged.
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
