#include "movie/script/SoundLoading.h"

#include <string_view>
#include <utility>

#include "movie/script/ClipMethodSupport.h"
#include "movie/script/EventCalls.h"
#include "movie/script/MovieHost.h"
#include "movie/script/SoundState.h"
#include "movie/script/Text.h"
#include "movie/script/library/UrlEncoding.h"
#include "movie/sound/SoundPlayer.h"

namespace movie::script {

namespace {

// The names scripts also know the commonest frames by.
constexpr std::pair<std::string_view, const char*> kId3Names[] = {
    {"TPE1", "artist"},   {"TALB", "album"}, {"COMM", "comment"}, {"TRCK", "track"},
    {"TIT2", "songname"}, {"TYER", "year"},  {"TCON", "genre"},
};

const char* id3Name(std::string_view id)
{
    for (const auto& [frame, name] : kId3Names)
        if (frame == id)
            return name;
    return nullptr;
}

std::u16string unitsOf(std::span<const std::uint8_t> bytes, bool bigEndian)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]);
    return units;
}

// Its byte order mark says which way round; without one it is little-endian, as writers make it.
std::string utf16Text(std::span<const std::uint8_t> bytes)
{
    const bool marked =
        bytes.size() >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE));
    const bool bigEndian = marked && bytes[0] == 0xFE;
    return fromUnits(unitsOf(bytes.subspan(marked ? 2 : 0), bigEndian));
}

std::string id3Text(const Id3Frame& frame)
{
    const std::span<const std::uint8_t> bytes = frame.text;
    std::string text;
    switch (frame.encoding) {
    case Id3Encoding::Latin1:
        for (const std::uint8_t byte : bytes)
            appendUtf8(text, byte);
        break;
    case Id3Encoding::Utf16: text = utf16Text(bytes); break;
    case Id3Encoding::Utf16BigEndian: text = fromUnits(unitsOf(bytes, true)); break;
    case Id3Encoding::Utf8: text = validUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()}); break;
    }
    return text;
}

// Each frame under its own name (ID3v2 only) and the name scripts know it by; the comments
// all in an array under COMM, the last one as `comment`.
Object* id3Object(Machine& machine, const std::vector<Id3Frame>& frames, bool withFrameIds)
{
    std::vector<Value> texts;
    std::vector<Value> comments;
    for (const Id3Frame& frame : frames) {
        texts.emplace_back(machine.string(id3Text(frame)));
        if (frame.id == "COMM")
            comments.push_back(texts.back());
    }
    // Without a prototype, as the platform's: as a value it reads as undefined.
    Object* id3 = machine.heap().make<Object>(nullptr);
    bool commentsPut = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (const char* name = id3Name(frames[i].id))
            id3->put(machine.atom(name), texts[i]);
        if (!withFrameIds || (frames[i].id == "COMM" && commentsPut))
            continue;
        const bool comment = frames[i].id == "COMM";
        id3->put(machine.atom(frames[i].id), comment ? Value(machine.newArray(comments)) : texts[i]);
        commentsPut |= comment;
    }
    machine.heap().recharge(*id3);
    return id3;
}

// Whether a handler gave the object another sound meanwhile.
bool superseded(const SoundState& state, const std::shared_ptr<const Mp3File>& file)
{
    return state.loading() || state.file != file;
}

void announceId3(Machine& machine, Object* sound, SoundState& state, const std::vector<Id3Frame>& frames,
                 bool withFrameIds)
{
    if (frames.empty())
        return;
    state.id3 = id3Object(machine, frames, withFrameIds);
    const Value loaded(true);
    callEventHandler(machine, sound, "onID3", {&loaded, 1});
}

void playArrived(MovieHost& host, Object* sound, SoundState& state)
{
    const auto starts = std::exchange(state.waitingStarts, {});
    const SoundOwner owner = soundOwner(host, nullptr, state);
    if (!owner.found)
        return;
    if (state.streaming) {
        playSound(host, sound, state, owner, 0, 1);
        return;
    }
    for (const SoundState::WaitingStart& start : starts)
        playSound(host, sound, state, owner, start.offset, start.loops);
}

// The sound the object had goes, and with it what it played.
void forgetSound(MovieHost& host, SoundState& state)
{
    SoundChannels& channels = host.sounds();
    if (state.file) {
        channels.stoppedSound(state.loadedId);
        if (SoundPlayer* player = channels.player())
            player->stopSound(state.loadedId);
    }
    state.file.reset();
    state.soundId.reset();
    state.id3 = nullptr;
    state.durationMs = 0;
    state.startedAt.reset();
    state.stoppedAt = 0;
    state.waitingStarts.clear();
    state.bytesLoaded = 0.0;
    state.bytesTotal.reset();
}

// Holds the file against the heap's budget; false when there is none or it is too much.
bool keepFile(Machine& machine, SoundState& state, std::shared_ptr<const Mp3File> file)
{
    state.file = std::move(file);
    if (!state.file)
        return false;
    try {
        machine.heap().recharge(state);
    } catch (const HeapExhausted&) {
        state.file.reset();
        return false;
    }
    return true;
}

Value optionalNumber(const std::optional<double>& number)
{
    return number ? Value(*number) : Value();
}

}

Value loadSound(Call& call)
{
    SoundState* state = soundStateOf(call.self);
    if (!state || call.args.empty())
        return {};
    std::string url = call.machine.toStdString(call.arg(0));
    const bool streaming = call.machine.toBoolean(call.arg(1));
    MovieHost& host = hostOf(call);
    if (!host.loads().requestSound(call.self.asObject(), std::move(url)))
        return {};
    forgetSound(host, *state);
    ++state->loadsAsked;
    state->streaming = streaming;
    host.sounds().noteLoad();
    return {};
}

Value getBytesLoaded(Call& call)
{
    const SoundState* state = soundStateOf(call.self);
    return state ? optionalNumber(state->bytesLoaded) : Value();
}

Value getBytesTotal(Call& call)
{
    const SoundState* state = soundStateOf(call.self);
    return state ? optionalNumber(state->bytesTotal) : Value();
}

Value getId3(Call& call)
{
    const SoundState* state = soundStateOf(call.self);
    return state && state->id3 ? Value(state->id3) : Value();
}

void soundArrived(MovieHost& host, Object* sound, std::shared_ptr<const Mp3File> file, std::size_t fileBytes)
{
    SoundState* state = soundStateOf(sound);
    if (!state || ++state->loadsArrived != state->loadsAsked)
        return;
    Machine& machine = host.machine();
    if (!keepFile(machine, *state, file)) {
        const Value failed(false);
        callEventHandler(machine, sound, "onLoad", {&failed, 1});
        return;
    }
    state->bytesLoaded = static_cast<double>(fileBytes);
    state->bytesTotal = static_cast<double>(fileBytes);
    state->loadedId = host.sounds().nextLoadedId();
    // A tag at the front is read before the frames are counted; one at the end after.
    announceId3(machine, sound, *state, file->id3v2, true);
    if (superseded(*state, file))
        return;
    state->durationMs = file->durationMs();
    if (file->id3v2.empty())
        announceId3(machine, sound, *state, file->id3v1, false);
    if (superseded(*state, file))
        return;
    playArrived(host, sound, *state);
    const Value loaded(true);
    callEventHandler(machine, sound, "onLoad", {&loaded, 1});
}

}
