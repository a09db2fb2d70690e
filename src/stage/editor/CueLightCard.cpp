/*
 * Builds the card that picks the stage's cue light. The host state holds the chosen light and the
 * picker only mirrors it: a click writes to the host and asks the outputs to redraw, and the
 * host's change signal moves the strip. The segment table translates both ways between strip
 * positions and lights.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "shell/theme/ShellStyle.h"
#include "shell/widgets/SegmentedPicker.h"
#include "stage/editor/DsmEditorCards.h"
#include "stage/outputs/DsmHostState.h"
#include "stage/outputs/SurfacePushController.h"

namespace qv {

namespace {

// The segments in the order the strip shows them.
constexpr DsmCueLight kCueLightSegments[] = {DsmCueLight::automatic, DsmCueLight::standby, DsmCueLight::go,
                                             DsmCueLight::off};

// Position of `light` in the table, or -1 when the table lacks it; `go`, for example, gives 2.
int cueLightSegment(DsmCueLight light) {
    for (int i = 0; i < int(std::size(kCueLightSegments)); ++i)
        if (kCueLightSegments[i] == light) return i;
    return -1;
}

} // namespace

QWidget* makeCueLightCard(DsmEditorContext& context, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("cueLightCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);
    column->addWidget(sectionTitle(QStringLiteral("CUE LIGHT"), card));

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* caption = ShellStyle::label(QStringLiteral("Cue light"), QVFonts::system(12), QVChrome::text, card);
    row->addWidget(caption);
    // The labels pair with kCueLightSegments by position alone, so reorder both together: index 3
    // is "Off" here and DsmCueLight::off there.
    auto* picker = new SegmentedPicker({QStringLiteral("Auto"), QStringLiteral("Standby"), QStringLiteral("Go"),
                                        QStringLiteral("Off")},
                                       12, 12, card);
    picker->setObjectName(QStringLiteral("cueLightPicker"));
    row->addWidget(picker);
    row->addStretch(1);
    column->addLayout(row);

    DsmHostState& host = context.host;
    SurfacePushController& outputs = context.outputs;
    picker->setCurrent(cueLightSegment(host.cueLight()));
    // `card` is the connection's context object, so the handler goes with the card. The range
    // check keeps an index without a segment from reading past the table.
    QObject::connect(picker, &SegmentedPicker::chosen, card, [&host, &outputs](int index) {
        if (index < 0 || index >= int(std::size(kCueLightSegments))) return;
        const DsmCueLight light = kCueLightSegments[index];
        // The light already lit: nothing changes, so nothing redraws.
        if (light == host.cueLight()) return;
        // The host takes the new light first, so the redraw asked for next finds it there.
        host.setCueLight(light);
        outputs.refreshSurfaces();
    });
    // The light may change elsewhere (another editor view, a test): the strip follows the host.
    QObject::connect(&host, &DsmHostState::cueLightChanged, picker,
                     [picker, &host] { picker->setCurrent(cueLightSegment(host.cueLight())); });
    return card;
}

} // namespace qv
