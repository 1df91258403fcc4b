#include "movie/script/SoundChannels.h"

#include <algorithm>

#include "movie/display/Playhead.h"
#include "movie/script/Machine.h"
#include "movie/sound/SoundPlayer.h"

namespace movie::script {

void SoundChannels::connect(SoundPlayer& player)
{
    player_ = &player;
    player.setGainSource([this](std::uint64_t channel) { return gain(channel); });
}

SoundChannels::ClipSound* SoundChannels::find(const Playhead* clip)
{
    // Entries of clips that went are dropped here; another clip may take their address.
    std::erase_if(clips_, [](const ClipSound& entry) { return entry.clip.expired(); });
    const auto found = std::find_if(clips_.begin(), clips_.end(), [clip](const ClipSound& entry) { return entry.key == clip; });
    return found == clips_.end() ? nullptr : &*found;
}

SoundTransform& SoundChannels::transform(const Playhead* clip)
{
    if (!clip)
        return movie_;
    if (ClipSound* entry = find(clip))
        return entry->transform;
    clips_.push_back({clip->weak_from_this(), clip, ++lastChannel_, {}});
    return clips_.back().transform;
}

std::uint64_t SoundChannels::channel(const Playhead* clip)
{
    if (!clip)
        return kMovieChannel;
    transform(clip);
    return find(clip)->channel;
}

const SoundChannels::ClipSound* SoundChannels::findChannel(std::uint64_t channel) const
{
    const auto found = std::find_if(clips_.begin(), clips_.end(),
                                    [channel](const ClipSound& entry) { return entry.channel == channel; });
    return found == clips_.end() ? nullptr : &*found;
}

const SoundChannels::ClipSound* SoundChannels::mainTimeline() const
{
    const auto found = std::find_if(clips_.begin(), clips_.end(), [](const ClipSound& entry) {
        const auto clip = entry.clip.lock();
        return clip && !clip->parent();
    });
    return found == clips_.end() ? nullptr : &*found;
}

const SoundTransform* SoundChannels::transformIfAny(const Playhead* clip) const
{
    const auto found = std::find_if(clips_.begin(), clips_.end(), [clip](const ClipSound& entry) {
        return entry.key == clip && !entry.clip.expired();
    });
    return found == clips_.end() ? nullptr : &found->transform;
}

StereoGain SoundChannels::gain(std::uint64_t channel) const
{
    StereoGain inner;
    const ClipSound* entry = channel == kMovieChannel ? mainTimeline() : findChannel(channel);
    std::shared_ptr<const Playhead> clip = entry ? entry->clip.lock() : nullptr;
    for (int depth = 0; clip && depth <= kMaxNesting; ++depth) {
        if (const SoundTransform* own = transformIfAny(clip.get()))
            inner = gainOf(*own) * inner;
        clip = clip->parent();
    }
    return gainOf(movie_) * inner;
}

void SoundChannels::started(const Playing& playing)
{
    // The mixer plays only so many at once; the oldest beyond that are not waited for.
    if (playing_.size() >= kMaxPlaying)
        playing_.erase(playing_.begin());
    playing_.push_back(playing);
}

void SoundChannels::stoppedSound(std::uint32_t soundId)
{
    std::erase_if(playing_, [soundId](const Playing& playing) { return playing.soundId == soundId; });
}

void SoundChannels::stoppedChannel(std::optional<std::uint64_t> channel)
{
    std::erase_if(playing_, [channel](const Playing& playing) { return !channel || playing.channel == *channel; });
}

const SoundChannels::Playing* SoundChannels::playing(const Object* sound) const
{
    const auto found = std::find_if(playing_.rbegin(), playing_.rend(),
                                    [sound](const Playing& playing) { return playing.sound == sound; });
    return found == playing_.rend() ? nullptr : &*found;
}

void SoundChannels::finishEnded(Machine& machine, double now)
{
    std::vector<Object*> ended;
    std::erase_if(playing_, [&](const Playing& playing) {
        if (playing.endsAt > now)
            return false;
        ended.push_back(playing.sound);
        return true;
    });
    for (Object* sound : ended) {
        try {
            machine.callMethod(sound, "onSoundComplete", {});
        } catch (const Thrown&) {
        } catch (const Abort&) {
        }
    }
}

void SoundChannels::trace(Tracer& tracer) const
{
    for (const Playing& playing : playing_)
        tracer.mark(playing.sound);
}

}
