#include "editors/eq/EQControls.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "editors/eq/EQBandArea.h"
#include "model/CueEffects.h"

#include "model/BoardTheme.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

void EQShownState::show(const CueEffects& fx, bool rtaOn) const {
    {
        const QSignalBlocker blockEQ(eqSwitch);
        const QSignalBlocker blockRta(rtaSwitch);
        eqSwitch->setChecked(fx.eqEnabled);
        rtaSwitch->setChecked(rtaOn);
    }
    area->showGains(fx);
    area->setAnalyserShown(rtaOn);
}

QCheckBox* eqSwitch(const QString& text, const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setFont(QVFonts::system(13));
    // The shell's style draws an empty box from the window and base colours, which vanish on these
    // backgrounds; a lighter rim and fill keep "off" readable.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QVChrome::muted);
    palette.setColor(QPalette::Base, QVChrome::elevated);
    box->setPalette(palette);
    return box;
}

QVButton* eqPresetButton(const QString& name, double fontPt, const QMargins& padding, QWidget* parent) {
    auto* b = new QVButton(name, parent);
    b->setObjectName(QStringLiteral("eqPreset ") + name);
    b->setLabelFont(QVFonts::system(fontPt, QFont::DemiBold));
    b->setLook({toQColor(QVColor::text), toQColor(QVColor::mode), Qt::transparent, 5});
    b->setPadding(padding);
    b->setPressScale(0.96);
    return b;
}

} // namespace qv
