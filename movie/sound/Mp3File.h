#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "movie/sound/Id3Tags.h"

namespace movie {

// An MP3 file as a script loads it: its frames, the tags before and after them, and how
// long it plays.
struct Mp3File {
    // The frames of the first frame's rate and channels, back to back; at most what
    // decodes to kMaxSoundFrames.
    std::vector<std::uint8_t> frames;
    int sampleRate = 0;
    int channels = 0;
    std::size_t sampleFrames = 0;
    std::vector<Id3Frame> id3v2;
    std::vector<Id3Frame> id3v1;

    // Whole milliseconds, as scripts see a sound's duration.
    double durationMs() const;
};

// Nothing when the bytes hold no MP3 frame.
std::optional<Mp3File> readMp3File(std::span<const std::uint8_t> bytes);

}
