#include "movie/sound/Mp3File.h"

#include <cmath>

#include "movie/sound/Mp3Frames.h"
#include "movie/sound/SoundDecoder.h"

namespace movie {

double Mp3File::durationMs() const
{
    return sampleRate > 0 ? std::round(static_cast<double>(sampleFrames) * 1000.0 / sampleRate) : 0;
}

std::optional<Mp3File> readMp3File(std::span<const std::uint8_t> bytes)
{
    Mp3File file;
    file.id3v2 = readId3v2(bytes);
    file.id3v1 = readId3v1(bytes);
    // Tags are skipped: their bytes could look like frames.
    auto audio = bytes.subspan(id3v2Length(bytes));
    if (hasId3v1(audio))
        audio = audio.first(audio.size() - kId3v1Length);
    const auto frames = findMp3Frames(audio, kMaxSoundFrames / 576 + 1);
    if (frames.empty())
        return std::nullopt;
    file.sampleRate = frames.front().header.sampleRate;
    file.channels = frames.front().header.channels;
    for (const Mp3Frame& frame : frames) {
        if (file.sampleFrames >= kMaxSoundFrames)
            break;
        if (frame.header.sampleRate != file.sampleRate || frame.header.channels != file.channels)
            continue;
        file.frames.insert(file.frames.end(), frame.bytes.begin(), frame.bytes.end());
        file.sampleFrames += static_cast<std::size_t>(frame.header.samplesPerFrame);
    }
    return file;
}

}
