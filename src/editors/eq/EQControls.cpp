/*
 * Builds the labelled switch and the preset button that the EQ editors share, and writes a pad's
 * effects and the analyser flag back onto those controls. The two builders connect nothing: each
 * returns its widget, and the caller attaches the handler that edits its own copy.
 */
#include "editors/eq/EQControls.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "editors/eq/EQBandArea.h"
#include "model/CueEffects.h"

#include "editors/cue/EditorBlocks.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"

namespace qv {

void EQShownState::show(const CueEffects& fx, bool rtaOn) const {
    {
        // setChecked() emits toggled when the state changes, so both switches are silenced first;
        // the inner scope ends the silence before the band area is updated.
        const QSignalBlocker blockEQ(eqSwitch);
        const QSignalBlocker blockRta(rtaSwitch);
        eqSwitch->setChecked(fx.eqEnabled);
        rtaSwitch->setChecked(rtaOn);
    }
    area->showGains(fx);
    area->setAnalyserShown(rtaOn);
}

QAbstractButton* eqSwitch(const QString& text, const QString& name, double fontPt, QBoxLayout* row, QWidget* parent) {
    auto* pair = new QHBoxLayout;
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(6);
    pair->addWidget(editorLabel(text, QVFonts::system(fontPt), toQColor(QVColor::text), parent));
    QAbstractButton* toggle = switchToggle(parent);
    toggle->setObjectName(name);
    toggle->setAccessibleName(text);
    pair->addWidget(toggle, 0, Qt::AlignVCenter);
    // The row takes ownership of the nested layout, so only the switch has to be returned.
    row->addLayout(pair);
    return toggle;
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
