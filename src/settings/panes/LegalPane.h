#pragma once
// The Legal pane of the settings hub: a note on when and to what the texts apply, then the terms, the
// privacy policy, the live-event disclaimer, the third-party notice, the recording notice and the contact,
// each in its own card with selectable text. Read-only; it changes nothing.
#include <QWidget>

class QScrollArea;

namespace qv {

class LegalPane final : public QWidget {
    Q_OBJECT
public:
    explicit LegalPane(QWidget* parent = nullptr);

    /// The scrolling text views' height limits, in card order (tests).
    struct ScrollLimits {
        int minHeight;
        int maxHeight;
    };
    static constexpr ScrollLimits kTermsLimits{160, 220};
    static constexpr ScrollLimits kPrivacyLimits{140, 200};
    static constexpr ScrollLimits kDisclaimerLimits{120, 180};
    static constexpr ScrollLimits kThirdPartyLimits{100, 160};
};

} // namespace qv
