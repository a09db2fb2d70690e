/*
 * Builds the page from two check boxes and a table of five stepper fields, which show what the
 * model's working copy holds. Clicks and presses go through write(), which edits a whole binding
 * in that copy, and a change of the model runs refresh(). A learn goes the other way: learn()
 * remembers the show's stored binding and arms, then takeLearnedInput(), run on changes of the
 * show, brings the input into the copy once the stored binding differs from the remembered one.
 */
#include "editors/cue/tabs/MidiTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

#include "editors/cue/CueEditorModel.h"
#include "editors/cue/tabs/TabControls.h"
#include "editors/cue/tabs/TabWidgets.h"
#include "shell/theme/QVButton.h"
#include "model/BoardTheme.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVFonts.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

/// An unset note starts its stepper here.
constexpr int kNoteWhileUnset = 60;

/// One stepper of the page: its caption, range, the integer it reads and how it writes one back.
struct MidiField {
    const char* caption;
    // These bound the stepper and also the clamp before the value is narrowed to eight bits, so
    // both must lie within 0…255.
    int lo, hi;
    int (*read)(const MidiBinding&);
    void (*write)(MidiBinding&, std::uint8_t);
    QString (*text)(const MidiBinding&);
};

// Keeps an unset note apart from note 0, which is a value of its own and reads "0".
QString midiNoteText(const std::optional<std::uint8_t>& note) {
    return note ? QString::number(unsigned(*note)) : QStringLiteral("\u2014");
}

// Indexed by the integer value of MidiTab::Stepper, so the rows must stand in the order of that
// enum. An unset note reads as 60 while its text shows a dash: the first + writes 61, the first −
// writes 59.
constexpr std::array<MidiField, 5> kMidiFields{{
    {"In ch", 0, 16, [](const MidiBinding& m) { return int(m.inChannel); },
     [](MidiBinding& m, std::uint8_t v) { m.inChannel = v; },
     [](const MidiBinding& m) {
         return m.inChannel == 0 ? QStringLiteral("Omni") : QString::number(unsigned(m.inChannel));
     }},
    {"In note", 0, 127, [](const MidiBinding& m) { return int(m.inNote.value_or(kNoteWhileUnset)); },
     [](MidiBinding& m, std::uint8_t v) { m.inNote = v; }, [](const MidiBinding& m) { return midiNoteText(m.inNote); }},
    {"Out ch", 1, 16, [](const MidiBinding& m) { return int(m.outChannel); },
     [](MidiBinding& m, std::uint8_t v) { m.outChannel = v; },
     [](const MidiBinding& m) { return QString::number(unsigned(m.outChannel)); }},
    {"Out note", 0, 127, [](const MidiBinding& m) { return int(m.outNote.value_or(kNoteWhileUnset)); },
     [](MidiBinding& m, std::uint8_t v) { m.outNote = v; },
     [](const MidiBinding& m) { return midiNoteText(m.outNote); }},
    {"Vel", 1, 127, [](const MidiBinding& m) { return int(m.outVelocity); },
     [](MidiBinding& m, std::uint8_t v) { m.outVelocity = v; },
     [](const MidiBinding& m) { return QString::number(unsigned(m.outVelocity)); }},
}};

} // namespace

// Returns a copy, so showing a pad that has no binding does not give it one; only write() stores
// the result.
MidiBinding shownMidi(const std::optional<MidiBinding>& midi) { return midi.value_or(MidiBinding{}); }

MidiTab::MidiTab(CueEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        tabCaption(QStringLiteral("Does not affect audio reliability. Out sends AFTER the cue starts."), 10, this));

    auto* checks = new QHBoxLayout;
    checks->setSpacing(16);
    sendOnFire_ = tabCheckBox(QStringLiteral("Send Note On fire"), 11, this);
    noteOffOnStop_ = tabCheckBox(QStringLiteral("Note Off on stop"), 11, this);
    // clicked is not emitted by setChecked, so a refresh of the box cannot write back into the
    // model.
    connect(sendOnFire_, &QCheckBox::clicked, this,
            [this](bool on) { write([on](MidiBinding& m) { m.sendOnFire = on; }); });
    connect(noteOffOnStop_, &QCheckBox::clicked, this,
            [this](bool on) { write([on](MidiBinding& m) { m.sendNoteOffOnStop = on; }); });
    checks->addWidget(sendOnFire_);
    checks->addWidget(noteOffOnStop_);
    checks->addStretch(1);
    column->addLayout(checks);

    // Returns the row without a stretch, so that the caller can still append to it. The two calls
    // below must together name each Stepper, since refresh() walks all of steppers_ and a slot
    // left out would be a null pointer.
    const auto row = [&](std::initializer_list<Stepper> which) {
        auto* r = new QHBoxLayout;
        r->setSpacing(6);
        for (const Stepper s : which) {
            const MidiField& f = kMidiFields[std::size_t(s)];
            auto* caption = editorLabel(QString::fromLatin1(f.caption), QVFonts::system(11), toQColor(QVColor::text),
                                        this, Qt::AlignLeft | Qt::AlignVCenter);
            r->addWidget(caption);
            // Capturing f by reference is sound because it is an element of the static table and
            // outlives this constructor. The getters ask the model at each call, so no binding is
            // held that an edit could leave stale.
            auto* stepper = new TabStepper([this, &f] { return f.text(shownMidi(model_.button().midi)); },
                                           {[this, &f] { return double(f.read(shownMidi(model_.button().midi))); },
                                            [this, &f](double v) {
                                                // Clamped as an int before the cast: 256 narrowed
                                                // first would wrap to 0 and then pass for a value in
                                                // range.
                                                const auto value = std::uint8_t(std::clamp(int(v), f.lo, f.hi));
                                                write([&f, value](MidiBinding& m) { f.write(m, value); });
                                            }},
                                           f.lo, f.hi, 1, this);
            steppers_[std::size_t(s)] = stepper;
            r->addWidget(stepper);
            r->addSpacing(10);
        }
        return r;
    };
    auto* input = row({Stepper::inChannel, Stepper::inNote});
    auto* learn = miniButton(QStringLiteral("Learn\u2026"), this);
    learn->setToolTip(QStringLiteral("Fire this pad from the next note or controller that arrives"));
    connect(learn, &QAbstractButton::clicked, this, &MidiTab::learn);
    learn_ = learn;
    input->addWidget(learn);
    input->addStretch(1);
    column->addLayout(input);
    auto* output = row({Stepper::outChannel, Stepper::outNote, Stepper::velocity});
    output->addStretch(1);
    column->addLayout(output);
    column->addStretch(1);

    connect(&model_, &CueEditorModel::changed, this, &MidiTab::refresh);
    connect(&model_.store().document, &ShowDocument::showChanged, this, &MidiTab::takeLearnedInput);
    refresh();
}

void MidiTab::write(const std::function<void(MidiBinding&)>& change) {
    // MIDI input is matched against the show's pads: nothing to hear until the copy is written back.
    model_.edit(
        [&](SoundButton& b) {
            // Starts from the whole shown binding, so the first change on a pad without one also
            // stores the defaults of the other fields.
            MidiBinding m = shownMidi(b.midi);
            change(m);
            b.midi = m;
        },
        CueEditorModel::Push::none);
}

void MidiTab::learn() {
    const SoundButton& pad = model_.button();
    // Read from the show, not from the working copy: unsaved edits in the copy would make the
    // stored binding look changed to takeLearnedInput().
    const auto stored = model_.store().document.show().button(pad.id);
    // The conditional yields an optional binding, so the outer optional is set even when the pad
    // has none; "waiting, from no binding" stays distinct from "not waiting". It is set before
    // arming, because a snapshot taken after the learn had landed would show no difference.
    learnFrom_ = stored ? stored->midi : std::nullopt;
    model_.store().playback.midiLearn().armMidiLearn(MidiLearnTarget::cue(pad.id));
    model_.store().shell.setStatusMessage("MIDI Learn \u00b7 press controller for " +
                                              (pad.title.empty() ? std::string("pad") : pad.title),
                                          model_.store().playback.midiLearn().whileMidiLearnWaits());
}

void MidiTab::takeLearnedInput() {
    if (!learnFrom_) return;
    const auto stored = model_.store().document.show().button(model_.button().id);
    // Other edits of the show arrive here too; while the pad is missing or its binding is as
    // remembered, the learn keeps waiting.
    if (!stored || stored->midi == *learnFrom_) return;
    // With note 60 remembered and 62 in both show and copy, the remembered note becomes 62; a
    // later learn of 64 differs from both and is taken.
    if (stored->midi == model_.button().midi) {
        learnFrom_ = stored->midi; // the sheet's own write (Play): the learn still waits
        return;
    }
    // The wait ends here, so later changes of the show are not taken for this learn. A binding
    // that was removed ends it as well, with nothing to copy.
    learnFrom_.reset();
    if (!stored->midi) return;
    const MidiBinding learned = *stored->midi;
    // Only the input fields are taken, empty ones included, so unsaved edits to the output
    // channel, note, velocity and check boxes survive.
    write([&](MidiBinding& m) {
        m.inChannel = learned.inChannel;
        m.inNote = learned.inNote;
        m.inCC = learned.inCC;
    });
}

void MidiTab::refresh() {
    const MidiBinding m = shownMidi(model_.button().midi);
    for (auto [box, on] : {std::pair{sendOnFire_, m.sendOnFire}, std::pair{noteOffOnStop_, m.sendNoteOffOnStop}}) {
        // Holds back toggled while the box is set; the blocker lasts for one pass of the loop.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    for (TabStepper* s : steppers_)
        s->refresh();
}

} // namespace qv
