#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "movie/script/Object.h"
#include "movie/sound/Mp3File.h"

namespace movie {
class Playhead;
}

namespace movie::script {

class MovieHost;

// What a Sound object holds, kept in its native slot: the clip it belongs to, the sound
// attachSound or loadSound gave it, and where that one is in its playing.
class SoundState final : public Object {
public:
    SoundState() : Object(nullptr, ObjectKind::Other) {}

    // A target path, or null for the whole movie.
    const String* target = nullptr;
    std::optional<std::uint16_t> soundId;
    // A file loadSound read, and its id in the mixer.
    std::shared_ptr<const Mp3File> file;
    std::uint32_t loadedId = 0;
    double durationMs = 0;
    // On the movie's clock; none until started.
    std::optional<double> startedAt;
    double endsAt = 0;
    double offsetMs = 0;
    // Where a stopped sound was stopped.
    double stoppedAt = 0;

    // Loads asked for and arrived: only the last one asked for counts.
    std::uint32_t loadsAsked = 0;
    std::uint32_t loadsArrived = 0;
    bool streaming = false;
    // Starts asked for while the file was on its way, in seconds and loops.
    struct WaitingStart {
        double offset = 0;
        double loops = 1;
    };
    static constexpr std::size_t kMaxWaitingStarts = 32;
    std::vector<WaitingStart> waitingStarts;
    std::optional<double> bytesLoaded;
    std::optional<double> bytesTotal;
    Object* id3 = nullptr;

    bool hasSound() const { return soundId || loadsAsked > 0; }
    bool loading() const { return loadsArrived != loadsAsked; }
    bool playable() const { return soundId || file; }
    // The id the mixer and the list of playing sounds know the sound by.
    std::uint32_t playId() const { return file ? loadedId : soundId.value_or(0); }

    void trace(Tracer& tracer) const override
    {
        Object::trace(tracer);
        tracer.mark(target);
        tracer.mark(id3);
    }
    // The file's bytes count against the heap, so a loop of loads cannot hold memory without end.
    std::size_t extraBytes() const override { return Object::extraBytes() + (file ? file->frames.size() : 0); }
};

SoundState* soundStateOf(const Value& value);

// The clip the sound belongs to now; a path that names nothing leaves the object without one.
struct SoundOwner {
    bool found = false;
    std::shared_ptr<Playhead> clip;
};
// A relative path starts at `from`, the timeline of the code that asks.
SoundOwner soundOwner(MovieHost& host, Object* from, const SoundState& state);

// Starts the object's sound on its owner's channel, `offset` seconds in, `loops` times.
void playSound(MovieHost& host, Object* sound, SoundState& state, const SoundOwner& owner, double offset,
               double loops);

}
