#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "movie/sound/SoundPlayer.h"
#include "movie/sound/SoundTransform.h"

namespace movie {
class Playhead;
}

namespace movie::script {

class Machine;
class Object;
class Tracer;

// What Sound objects set and start, kept for the life of the movie: the transform of the
// whole movie and of each clip a Sound object touched, each clip's channel in the mixer,
// and the sounds scripts started, whose end their objects hear of (onSoundComplete).
// Ends follow the movie's clock, so a headless run hears them when a real one would.
class SoundChannels {
public:
    // The whole movie's channel (its stream and the sounds of its own Sound objects), at the
    // main timeline's gain; a clip's gain is the product of its own transform, its
    // ancestors' and the whole movie's.
    static constexpr std::uint64_t kMovieChannel = 0;

    // The player whose mixer asks these transforms for gains and plays what scripts start;
    // it drops the link when it resets, before the scripts go.
    void connect(SoundPlayer& player);
    SoundPlayer* player() const { return player_; }

    // A clip's transform (made at the defaults on first use), or the whole movie's for null.
    SoundTransform& transform(const Playhead* clip);
    std::uint64_t channel(const Playhead* clip);
    StereoGain gain(std::uint64_t channel) const;

    struct Playing {
        Object* sound = nullptr;
        // The character id of an attached sound, or a loaded sound's id.
        std::uint32_t soundId = 0;
        std::uint64_t channel = kMovieChannel;
        double startedAt = 0;
        double endsAt = 0;
    };
    static constexpr std::size_t kMaxPlaying = 256;
    void started(const Playing& playing);
    // Forgets sounds that were stopped: theirs or a channel's (every one for none).
    void stoppedSound(std::uint32_t soundId);
    void stoppedChannel(std::optional<std::uint64_t> channel);
    // Whether `sound` plays now, and since when on the movie's clock.
    const Playing* playing(const Object* sound) const;
    // Calls onSoundComplete of the sounds that ended by `now`; what a handler throws stays inside.
    void finishEnded(Machine& machine, double now);

    void trace(Tracer& tracer) const;

    // An id for the mixer of a sound a script loaded, above the movie's characters.
    std::uint32_t nextLoadedId() { return nextLoadedId_++; }
    // Whether a script asked for a sound file yet: until then a Sound's duration, position
    // and id3 are values the script may set on it.
    void noteLoad() { loadAsked_ = true; }
    bool loadAsked() const { return loadAsked_; }

private:
    struct ClipSound {
        std::weak_ptr<const Playhead> clip;
        const Playhead* key = nullptr;
        std::uint64_t channel = 0;
        SoundTransform transform;
    };
    ClipSound* find(const Playhead* clip);
    const ClipSound* findChannel(std::uint64_t channel) const;
    const ClipSound* mainTimeline() const;
    const SoundTransform* transformIfAny(const Playhead* clip) const;

    SoundPlayer* player_ = nullptr;
    SoundTransform movie_;
    std::vector<ClipSound> clips_;
    std::uint64_t lastChannel_ = kMovieChannel;
    std::vector<Playing> playing_;
    std::uint32_t nextLoadedId_ = SoundPlayer::kFirstLoadedSound;
    bool loadAsked_ = false;
};

}
