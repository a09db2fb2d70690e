#pragma once
// The Cue Editor's model: the private working copy of one pad and the sheet's view state, shared by the
// sheet (AudioEffectManager), its trim and fades panel and its six tab pages. Main thread only.
//
// How a page uses it:
//   - Read `button()` and the view state; refresh the widgets from `changed()` under QSignalBlocker (or
//     the quiet setters of EditorBlocks.h), so a refresh never writes back.
//   - Write the working copy only through `edit(...)`, saying whether the change is heard at once
//     (Push::live: the pad's sounding voices take the copy's effects) or waits for the next fire or Save
//     (Push::none). `edit` emits `changed()` once, and only when the copy changed.
//   - Write view state through its setters; each emits `changed()` once when the value changes.
//   - Reach the store through `store()`: the groups and services a page may use (never AppStore).
// Nothing reaches the show before Play, Save or `writeToShow()` (the EQ studio's closing).
#include <QObject>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "editors/PadSound.h"
#include "editors/trim/TrimEditorCore.h"
#include "model/ImagingPreset.h"
#include "model/SoundButton.h"
#include "model/StereoAnalysis.h"
#include "model/WaveformPeaks.h"

namespace qv {

class LiveSound;
class Playback;
class ShellState;
class ShowDocument;
class ShowEditing;
class ViewPrefs;
class ViewServices;

/// The right column's tabs, in strip order; the raw value is also the tab's label.
enum class AEMRightTab { eq, image, dynamics, fx, midi, video };

inline constexpr std::array<AEMRightTab, 6> kAEMRightTabs{AEMRightTab::eq,       AEMRightTab::image,
                                                          AEMRightTab::dynamics, AEMRightTab::fx,
                                                          AEMRightTab::midi,     AEMRightTab::video};
/// "EQ", "Image", "Dynamics", "FX", "MIDI", "Video".
std::string_view rawValue(AEMRightTab tab);
/// The tab whose raw value is exactly `text` (case-sensitive); nothing for any other text.
std::optional<AEMRightTab> aemRightTab(std::string_view text);

/// What the Cue Editor and its pages reach of the store: the groups they read and write and the view
/// services (perform, live sound, clock, prompter). Built from the AppStore by cueEditorStore()
/// (editors/EditorsParts.h).
struct CueEditorStore {
    ShowDocument& document;
    ShellState& shell;
    ShowEditing& editing;
    Playback& playback;
    ViewPrefs& view;
    ViewServices& services;

    const LiveSound& live() const;
};

class CueEditorModel : public QObject {
    Q_OBJECT
public:
    /// Whether an edit is heard at once on the pad's sounding voices.
    enum class Push { none, live };

    /// The fifteen EQ band labels, in band order.
    static constexpr std::array<std::string_view, 15> freqs{"31",   "63", "100", "160", "250",  "400", "630", "1k",
                                                            "1.6k", "2.5k", "4k", "6.3k", "10k", "12.5k", "16k"};

    /// The working copy starts as `pad`; every view state takes its initial value. Follows the store's
    /// `editingButton` and the waveform studio's closing from here on; does not measure or load anything
    /// until `appear()`.
    CueEditorModel(CueEditorStore store, SoundButton pad, QObject* parent = nullptr);
    ~CueEditorModel() override;

    CueEditorStore& store() { return store_; }
    const CueEditorStore& store() const { return store_; }

    // ---- The working copy
    const SoundButton& button() const { return button_; }
    /// Runs `change` on the working copy. When the copy changed: emits `changed()` once and, with
    /// Push::live, hands the copy's effects to the pad's sounding voices (livePushEffects). A new file
    /// path reloads the peaks once the sheet has appeared.
    void edit(const std::function<void(SoundButton&)>& change, Push push);
    /// The working copy's effects to the pad's sounding voices; writes nothing into the show.
    void livePushEffects();
    /// Writes `buttonToWrite()` into the show with the pad's coalesced "Edit pad" undo step.
    void writeToShow();
    /// What Play, Save and writeToShow() store: the working copy, except that while the A/B comparison
    /// is on side B the imaging is side A's (the flat side B is only for listening).
    SoundButton buttonToWrite() const;

    // ---- View state (each setter emits changed() when the value changes)
    /// The operator's marks count; when false, Save puts the marks back to the whole file.
    bool customTrim() const { return customTrim_; }
    void setCustomTrim(bool on);
    /// The whole-file waveform of the working copy's file (loadPeaks).
    const WaveformPeaksPtr& peaks() const { return peaks_; }
    void setPeaks(WaveformPeaksPtr peaks);
    TrimEditorCore::EditMode trimMode() const { return trimMode_; }
    void setTrimMode(TrimEditorCore::EditMode mode);
    /// The last stereo analysis of the file (image tab).
    const std::optional<StereoAnalysis>& analysis() const { return analysis_; }
    void setAnalysis(std::optional<StereoAnalysis> analysis);
    /// Side A's imaging, kept while the A/B comparison is on side B.
    const std::optional<ImagingPreset>& abSnapshot() const { return abSnapshot_; }
    void setAbSnapshot(std::optional<ImagingPreset> snapshot);
    /// The A/B comparison is on side B (flat imaging).
    bool abEngaged() const { return abEngaged_; }
    void setAbEngaged(bool on);
    /// Solo preview: Play first silences every other voice.
    bool aemSolo() const { return aemSolo_; }
    void setAemSolo(bool on);
    AEMRightTab rightTab() const { return rightTab_; }
    void setRightTab(AEMRightTab tab);
    bool imageAdvanced() const { return imageAdvanced_; }
    void setImageAdvanced(bool on);
    /// The EQ studio is shown over the sheet.
    bool showFullEQ() const { return showFullEQ_; }
    void setShowFullEQ(bool on);
    /// The analyser is shown in the EQ tab and the EQ studio.
    bool aemRTA() const { return aemRTA_; }
    void setAemRTA(bool on);
    /// The header shows the title and subtitle fields.
    bool renamingCue() const { return renamingCue_; }
    void setRenamingCue(bool on);

    // ---- The sheet's own operations
    /// The sheet came on screen: an unknown duration (0 or less) is measured from the file, and an unset
    /// mark out takes it; a measurement that is still 0 or less changes nothing. Then loadPeaks().
    void appear();
    /// Reloads `peaks` for the working copy's file: a cached overview at once, then the overview (or,
    /// failing that, 16384-bucket peaks) from a worker. A result for an older request, or one arriving
    /// after the model is gone, is dropped.
    void loadPeaks();
    /// Writes the copy (marks repaired first), optionally silences every voice, and fires the copy.
    void play();
    /// Every voice of both engines stops at once; the pause ends.
    void stop();
    /// Pauses every voice, or resumes them all.
    void pause();
    void toggleLoopSelection();
    void loopStart();
    void loopEnd();
    /// Marks to the whole file, default effects, loop off, custom trim on; in the copy only.
    void resetCue();
    /// Closes the sheet without writing; changes not stored yet are asked about first: Save, Don’t Save,
    /// or Cancel, which keeps the sheet open (the operator's Escape, Cancel and the window's close).
    void cancel();
    /// Before another show comes in: changes not stored yet are asked about as cancel() asks (Save
    /// writes them into the show that goes). False: Cancel, the show stays and the sheet with it.
    bool letShowGo();
    /// Writes the copy, pushes its effects, refreshes the stage waveform, closes and reports.
    void save();
    /// The working copy holds changes that Play, Save or writeToShow() have not stored in the show.
    bool hasUnsavedChanges() const { return button_ != stored_; }

    // ---- The image tab's operations (CueEditorImaging.cpp)
    /// Analyses the working copy's file on a worker; `analysis` takes the result of the latest run only
    /// (nothing for a pad without a file or a file that cannot be analysed).
    void runAnalyze();
    /// Side A → B: keeps the imaging in `abSnapshot` and puts the flat imaging in. Side B → A: puts the
    /// snapshot back. Pushes live and reports either way.
    void toggleAB();
    /// The copy's imaging to the store's imaging clipboard.
    void copyImaging();
    /// The clipboard's imaging into the copy, pushed live; the A/B state stays.
    void pasteImaging();
    /// Flat imaging, pushed live; the A/B comparison ends and forgets its snapshot.
    void resetImage();

    // ---- Readouts for the trim and fades panel
    /// The pad's play position over the whole file, 0…1; 0 when it does not sound.
    double fullFileProgress() const;
    /// Seconds left of the sounding voice, else the marked span; never negative.
    double remainingPreview() const;
    /// The mark out, or the duration when it is unset.
    double effectiveMarkOut() const;

signals:
    /// The working copy or a view state changed.
    void changed();
    /// The show under the sheet was taken back or forward (undo, redo, a history jump): the sheet
    /// closes and the working copy is dropped, so a Save cannot write back what was undone.
    void dropped();

private:
    template <class T> void assign(T& field, T value);
    void followEditingButton();
    void followStudioClosed();
    void historyApplied();
    /// The pad left the show (cleared away, or another show came in): the sheet closes with nothing to ask.
    void followShow();
    /// The sheet closed by another route than its own (the editor asked for on another pad): changes not
    /// stored yet are saved or dropped as the operator says.
    void sheetClosing();
    /// Closes the sheet with nothing more to ask.
    void leave();

    CueEditorStore store_;
    SoundButton button_;
    /// The copy as the show holds it: what the edits since are compared with.
    SoundButton stored_;
    bool leaving_ = false;
    bool customTrim_ = true;
    WaveformPeaksPtr peaks_;
    TrimEditorCore::EditMode trimMode_ = TrimEditorCore::EditMode::marks;
    std::optional<StereoAnalysis> analysis_;
    int analysisRequest_ = 0; // the latest stereo analysis run
    std::optional<ImagingPreset> abSnapshot_;
    bool abEngaged_ = false;
    bool aemSolo_ = false;
    AEMRightTab rightTab_ = AEMRightTab::eq;
    bool imageAdvanced_ = false;
    bool showFullEQ_ = false;
    bool aemRTA_ = false;
    bool renamingCue_ = false;
    pad_sound::PeaksLoader peaksLoader_;
    bool appeared_ = false;
    bool studioShown_ = false;
};

} // namespace qv
