#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "movie/sound/SoundDecoder.h"
#include "movie/sound/SoundMixer.h"

namespace movie {

class Movie;
struct Mp3File;

// The sounds of one movie: its event sounds, decoded on first use, and the main timeline's
// stream. Counts the output frames it mixed, so the player can follow the stream's clock.
class SoundPlayer {
public:
    void setMp3Decoders(Mp3DecoderFactory factory) { mp3Decoders_ = std::move(factory); }

    // Stops every sound and forgets those of the previous movie, and its source of gains.
    void reset(const Movie* movie, double frameRate);
    // A frame's StartSound, heard at the gain of `channel`.
    void startSound(const SoundStart& start, std::uint64_t channel);
    void stopEventSounds() { mixer_.stopAll(); }
    // An event sound a script started, heard at the gain of `channel`.
    void startSound(std::uint16_t id, const SoundInfo& info, std::uint64_t channel);
    // A sound a script loaded, under an id of its own above the movie's (kFirstLoadedSound on).
    void startLoaded(std::uint32_t id, const Mp3File& file, const SoundInfo& info, std::uint64_t channel);
    static constexpr std::uint32_t kFirstLoadedSound = 0x10000;
    void stopSound(std::uint32_t id) { mixer_.stop(id); }
    void stopChannel(std::uint64_t channel) { mixer_.stopChannel(channel); }
    void setGainSource(SoundMixer::GainSource gains) { mixer_.setGainSource(std::move(gains)); }

    bool hasStream() const;
    // The stream from the block of `frame` on; it is heard from the next frame mixed.
    void startStream(int frame);
    void stopStream() { mixer_.setStream(nullptr); }
    bool streaming() const { return mixer_.hasStream(); }

    // A paused player mixes silence and its stream waits where it was.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    void mix(std::int16_t* out, std::size_t frames);

    // Output frames mixed so far, and the count at which the stream began playing.
    std::int64_t mixedFrames() const { return mixed_; }
    std::int64_t streamOrigin() const { return streamOrigin_; }
    const SoundMixer& mixer() const { return mixer_; }

private:
    std::shared_ptr<const Pcm> decoded(std::uint16_t id);
    std::shared_ptr<const Pcm> decode(std::uint32_t id, const SoundFormat& format, std::span<const std::uint8_t> data,
                                      std::size_t frames);

    const Movie* movie_ = nullptr;
    double frameRate_ = 12;
    Mp3DecoderFactory mp3Decoders_;
    SoundMixer mixer_;
    std::unordered_map<std::uint32_t, std::shared_ptr<const Pcm>> cache_;
    std::size_t cacheBytes_ = 0;
    bool paused_ = false;
    std::int64_t mixed_ = 0;
    std::int64_t streamOrigin_ = 0;
};

}
