/*
 * Carries MIDI between a backend and the rest of the program. Incoming bytes are parsed where the
 * backend calls in, then cross over as queued calls to receive(), which logs them, completes a
 * learn capture and passes them on. In the other direction queueSend() fixes the destination and
 * gives the sender a self-contained job. The switch setters only record a choice and signal it;
 * the input connection follows when applyEnableFlags(), refreshEndpoints() or reconnectInput()
 * runs.
 */
#include "control/midi/MidiService.h"

#include <QLocale>
#include <QTime>

#include <algorithm>

namespace qv {

namespace {

// The locale's time with seconds and without the time zone (a desktop's medium time style).
std::string mediumTime() {
    // The long format has seconds but also a zone, written as "t". Removing the letter can leave a
    // space at the end, hence the trim: "h:mm:ss AP t" becomes "h:mm:ss AP".
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed()).toStdString();
}

// A listed endpoint without a name of its own is called by its place in the list.
std::vector<MidiEndpointInfo> named(std::vector<MidiEndpointInfo> list) {
    // Places count from zero over the whole list, named endpoints included: a nameless second
    // entry becomes "Endpoint 1".
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name.empty()) list[i].name = "Endpoint " + std::to_string(i);
        list[i].isOnline = true;
    }
    return list;
}

bool lists(const std::vector<MidiEndpointInfo>& list, std::int32_t id) {
    return std::any_of(list.begin(), list.end(), [&](const MidiEndpointInfo& e) { return e.uniqueId == id; });
}

} // namespace

MidiService::MidiService(std::shared_ptr<MidiBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    // The client is opened first, because the endpoint lists are asked of the same backend. A
    // failed open does not stop the listing.
    setupClient();
    refreshEndpoints();
}

MidiService::~MidiService() {
    // What was queued still goes out (a panic at quit), then the sender stops before the client goes; a
    // device that takes no more is left to the sender's thread.
    out_.finishWithin(kSendBound);
    if (connectedSource_) backend_->disconnectSource(*connectedSource_);
    backend_->close();
}

std::optional<MidiInputAction> MidiService::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    const std::uint8_t status = bytes[0];
    // The low four bits hold the channel from 0, while the program counts from 1: status 0x93 is a
    // Note On for channel 4.
    const int channel = (status & 0x0F) + 1;
    // Every data byte the message has must be one; a Note Off may come without its velocity.
    const auto dataOk = [&](std::size_t needed) {
        if (bytes.size() < needed) return false;
        // Checks the data bytes that are present, up to the third byte of the message. A two-byte
        // Note Off has just its note checked, and bytes after the third belong to a later message
        // and are ignored.
        for (std::size_t i = 1; i < std::min<std::size_t>(bytes.size(), 3); ++i)
            if (!midi::isDataByte(bytes[i])) return false;
        return true;
    };
    switch (status & 0xF0) {
    case 0x80:
        if (!dataOk(2)) return std::nullopt;
        return MidiInputAction::noteOff(channel, bytes[1]);
    case 0x90:
        if (!dataOk(3)) return std::nullopt;
        if (bytes[2] == 0) return MidiInputAction::noteOff(channel, bytes[1]);
        return MidiInputAction::noteOn(channel, bytes[1], bytes[2]);
    case 0xB0:
        if (!dataOk(3)) return std::nullopt;
        return MidiInputAction::cc(channel, bytes[1], bytes[2]);
    default: return std::nullopt; // a data byte first, other channel messages, system and real-time
    }
}

void MidiService::setupClient() {
    const int status =
        backend_->open([this](const std::uint8_t* bytes, std::size_t count) { handleBytes(bytes, count); },
                       [this] { setupChanged(); });
    // clientOpen_ stays false here, which is what makes queueSend() drop messages later.
    if (status != 0) {
        log("MIDI client failed: " + std::to_string(status));
        return;
    }
    clientOpen_ = true;
    log("MIDI ready (disabled until you enable in Settings)");
}

void MidiService::handleBytes(const std::uint8_t* bytes, std::size_t count) {
    const auto action = parse({bytes, std::min(count, kMaxMessageBytes)});
    if (!action) return;
    // The action is copied into the call, so nothing refers to the backend's bytes afterwards.
    // With the service as context object, a call still pending when it is destroyed is discarded.
    QMetaObject::invokeMethod(
        this, [this, a = *action] { receive(a); }, Qt::QueuedConnection);
}

void MidiService::setupChanged() {
    // A device plugged in announces its client and each port: one refresh takes them all.
    if (refreshQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, not after: a change announced while the lists are being
            // read then queues another refresh instead of being lost.
            refreshQueued_ = false;
            refreshEndpoints();
        },
        Qt::QueuedConnection);
}

void MidiService::setMasterEnabled(bool on) {
    if (master_ == on) return;
    master_ = on;
    emit switchesChanged();
}

void MidiService::setInputEnabled(bool on) {
    if (input_ == on) return;
    input_ = on;
    emit switchesChanged();
}

void MidiService::setOutputEnabled(bool on) {
    if (output_ == on) return;
    output_ = on;
    emit switchesChanged();
}

void MidiService::applyEnableFlags() {
    // Master off also clears the input switch, so turning master on again does not reopen the
    // input by itself. The output switch keeps its setting, since destinationForSending() tests
    // master as well.
    if (!master_ && input_) {
        input_ = false;
        emit switchesChanged();
    }
    reconnectInput();
    log(master_ ? "MIDI master ON" : "MIDI master OFF \u2014 audio cues unaffected");
}

void MidiService::setSelectedSourceId(std::optional<std::int32_t> id) {
    if (selectedSource_ == id) return;
    selectedSource_ = id;
    emit endpointsChanged();
}

void MidiService::setSelectedDestinationId(std::optional<std::int32_t> id) {
    if (selectedDestination_ == id) return;
    selectedDestination_ = id;
    emit endpointsChanged();
}

void MidiService::refreshEndpoints() {
    sources_ = named(backend_->sources());
    destinations_ = named(backend_->destinations());
    // A choice that is already made stays, even when its endpoint has gone.
    if (!selectedSource_ && !sources_.empty()) selectedSource_ = sources_.front().uniqueId;
    if (!selectedDestination_ && !destinations_.empty()) selectedDestination_ = destinations_.front().uniqueId;
    emit endpointsChanged();
    reconnectInput();
}

// Drops the present connection first, even if the same source is wanted again, so at most one
// source is connected. connectedSource_ is set only after a successful connect; a failure or an
// early return leaves it empty, and the destructor then has nothing to disconnect.
void MidiService::reconnectInput() {
    if (connectedSource_) {
        backend_->disconnectSource(*connectedSource_);
        connectedSource_.reset();
    }
    if (!master_ || !input_ || !selectedSource_) return;
    // Asks the backend afresh, because sources_ dates from the last refresh and the chosen source
    // may have gone since.
    if (!lists(named(backend_->sources()), *selectedSource_)) return;
    if (const int status = backend_->connectSource(*selectedSource_); status != 0) {
        log("Input connect failed: " + std::to_string(status));
        return;
    }
    connectedSource_ = selectedSource_;
    // The name comes from the stored list, which may not yet hold a source that the backend has
    // just reported; the log then shows "?".
    const auto it = std::find_if(sources_.begin(), sources_.end(),
                                 [&](const MidiEndpointInfo& e) { return e.uniqueId == *selectedSource_; });
    log("Input connected: " + (it == sources_.end() ? std::string("?") : it->name));
}

void MidiService::receive(const MidiInputAction& a) {
    // Tested on arrival as well, because a message may have been queued before a switch was turned
    // off.
    if (!master_ || !input_) return;
    const std::string channel = std::to_string(a.channel);
    const std::string number = std::to_string(a.number);
    switch (a.kind) {
    case MidiInputAction::Kind::noteOn:
        lastEvent_ = "Note On ch" + channel + " n" + number + " v" + std::to_string(a.value);
        // A note is captured when learn is armed or a learn button is set; a Control Change below
        // needs learn to be armed. A Note Off never completes a capture, so releasing a key cannot
        // replace the note just learned.
        if (learnArmed() || learnButtonId()) {
            setLastLearned("Ch " + channel + " \u00b7 Note " + number);
            setLearnArmed(false);
        }
        break;
    case MidiInputAction::Kind::noteOff: lastEvent_ = "Note Off ch" + channel + " n" + number; break;
    case MidiInputAction::Kind::cc:
        lastEvent_ = "CC ch" + channel + " #" + number + " = " + std::to_string(a.value);
        if (learnArmed()) {
            setLastLearned("Ch " + channel + " \u00b7 CC " + number);
            setLearnArmed(false);
        }
        break;
    }
    log(lastEvent_);
    deliverInput(a);
}

void MidiService::log(const std::string& text) {
    activityLog_.insert(activityLog_.begin(), mediumTime() + "  " + text);
    // The new line is at the front, so cutting the end drops the oldest: with 80 lines kept, the
    // 81st pushes out the first one written.
    if (activityLog_.size() > kMaxLogLines) activityLog_.resize(kMaxLogLines);
    emit activityChanged();
}

void MidiService::armLearn(const MidiLearnTarget& target) {
    setLearnTarget(target);
    setLearnArmed(true);
}

std::optional<std::int32_t> MidiService::destinationForSending() const {
    // A chosen destination that is no longer listed gives nothing; no other one is used in its
    // place.
    if (!master_ || !output_ || !selectedDestination_ || !lists(destinations_, *selectedDestination_))
        return std::nullopt;
    return selectedDestination_;
}

void MidiService::sendNoteOn(int channel, int note, int velocity) {
    queueSend({midi::noteOn(channel, note, velocity)});
}

void MidiService::sendNoteOff(int channel, int note) { queueSend({midi::noteOff(channel, note)}); }

void MidiService::midiPanic() {
    // Checked here too, so that without a destination the log does not report a panic.
    if (!destinationForSending()) return;
    std::vector<midi::Message> allNotesOff;
    // Controller 123 with value 0 is All Notes Off, which acts on a single channel, so each
    // channel needs its own message.
    for (int channel = midi::kFirstChannel; channel <= midi::kLastChannel; ++channel)
        allNotesOff.push_back(midi::controlChange(channel, 123, 0));
    queueSend(std::move(allNotesOff));
    log("MIDI panic (all notes off) \u2014 audio path untouched");
}

void MidiService::queueSend(std::vector<midi::Message> messages) {
    const auto destination = destinationForSending();
    if (!destination || !clientOpen_) return;
    // Messages that cannot be sent are removed one by one; the others in the batch still go out.
    std::erase_if(messages, [](const midi::Message& m) { return !midi::isSendable(m); });
    // The job owns copies of what it needs and never touches the service, so it can run on the
    // sender's thread without locks, even if the service has gone. The destination is the one
    // chosen at the time of the call: selecting another afterwards does not redirect notes already
    // queued.
    out_.post([backend = backend_, to = *destination, messages = std::move(messages)] {
        for (const auto& m : messages)
            backend->send(to, m);
    });
}

void MidiService::flushOutput() { out_.waitUntilIdle(); }

} // namespace qv
