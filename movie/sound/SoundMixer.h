#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "movie/sound/SoundDecoder.h"
#include "movie/sound/SoundTransform.h"
#include "movie/format/SoundFormat.h"

namespace movie {

// Output of the mixer: interleaved 16-bit stereo.
inline constexpr int kOutputRate = 44100;
inline constexpr std::size_t kMaxVoices = 32;

// Supplies the stream sound chunk after chunk; it never runs dry.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual void pull(Pcm& chunk) = 0;
};

// Mixes event sounds and one stream, resampling each to the output rate. Each event sound
// belongs to a channel (a clip's sounds, or 0 for the movie's own) whose gain the mixer asks
// for as it mixes, so a change of volume is heard at once; the stream plays at channel 0's.
class SoundMixer {
public:
    using GainSource = std::function<StereoGain(std::uint64_t channel)>;

    SoundMixer();
    ~SoundMixer();

    // Starts an event sound; with noMultiple nothing happens while one with that id plays.
    // When every voice is busy the oldest one gives way. Ids of the movie's sounds are
    // their character ids; sounds a script loaded have ids above those.
    void start(std::uint32_t id, std::shared_ptr<const Pcm> pcm, const SoundInfo& info, std::uint64_t channel = 0);
    void stop(std::uint32_t id);
    void stopChannel(std::uint64_t channel);
    // Without a source every channel plays as it was recorded.
    void setGainSource(GainSource gains) { gains_ = std::move(gains); }
    void stopAll();
    bool isPlaying(std::uint32_t id) const;
    std::size_t voiceCount() const { return voices_.size(); }

    void setStream(std::unique_ptr<StreamSource> stream);
    bool hasStream() const { return stream_ != nullptr; }

    // Writes `frames` stereo frames (not added to what `out` held).
    void mix(std::int16_t* out, std::size_t frames);

private:
    struct Voice {
        std::uint32_t id = 0;
        std::shared_ptr<const Pcm> pcm;
        double position = 0;
        double begin = 0;
        double end = 0;
        int loopsLeft = 1;
        std::uint64_t channel = 0;
    };

    StereoGain gain(std::uint64_t channel) const { return gains_ ? gains_(channel) : StereoGain{}; }
    // Adds up to `frames` frames of the voice; returns how many it had.
    static std::size_t render(Voice& voice, const StereoGain& gain, std::int32_t* mix, std::size_t frames);
    void renderStream(std::int32_t* mix, std::size_t frames);

    std::vector<Voice> voices_;
    std::unique_ptr<StreamSource> stream_;
    Voice streamVoice_;
    std::vector<std::int32_t> scratch_;
    GainSource gains_;
};

}
