#pragma once

#include <cstdint>
#include <string_view>

namespace movie::script {

// The movie-wide settings every clip reads alike: _quality, _highquality and _soundbuftime.
// Scripts read back what they set; the renderer and the mixer keep their own.
class PlaybackSettings {
public:
    enum class Quality { Low, Medium, High, Best };

    std::string_view quality() const;
    // A name other than the four known ones (any case) leaves it as it is.
    void setQuality(std::string_view name);
    int highQuality() const;
    // Zero is low, two and above best, anything else high; the fraction does not count.
    void setHighQuality(double level);
    void toggleQuality();

    std::int32_t soundBufferTime() const { return soundBufferTime_; }
    void setSoundBufferTime(std::int32_t seconds) { soundBufferTime_ = seconds; }

private:
    Quality quality_ = Quality::High;
    std::int32_t soundBufferTime_ = 5;
};

}
