#include "movie/script/MovieHost.h"

#include "movie/display/Playhead.h"
#include "movie/script/TargetPath.h"

namespace movie::script {

namespace {

// The bits of GetURL2's flags byte as compilers write it.
constexpr int kLoadVariables = 0x80;
constexpr int kTargetIsClip = 0x40;

// Whether a clip shows the main timeline of a movie loaded into it (the same file may
// also be loaded into clips inside it).
bool showsLoadedMovie(const Playhead& clip)
{
    return clip.loadedMovie() && &clip.timeline() == &clip.loadedMovie()->timeline();
}

}

bool MovieHost::loadData(Object* requester, std::string_view url)
{
    return loads_.requestData(requester, std::string(url));
}

void MovieHost::getUrl(Object* clip, std::string_view url, std::string_view target, int method)
{
    // fscommand() goes to the player, which decides what it may do.
    constexpr std::string_view kCommand = "fscommand:";
    if (startsWithFolded(url, kCommand)) {
        if (context_.command)
            context_.command(url.substr(kCommand.size()), target);
        return;
    }
    // Loading into the movie is all: the player opens no pages and sends nothing.
    const int level = levelNumber(target);
    const bool intoClip = (method & kTargetIsClip) != 0;
    if (level < 0 && !intoClip)
        return;
    const LoadTarget place = level >= 0 ? LoadTarget{nullptr, level} : loadTarget(resolveTarget(clip, target));
    if (method & kLoadVariables) {
        loads_.requestVariables(targetObject(place), std::string(url));
    } else if (url.empty()) {
        loads_.requestUnload(place);
    } else if (place.clip || place.level >= 0) {
        loads_.requestMovie(place, std::string(url), nullptr);
    }
}

void MovieHost::completeLoads()
{
    loads_.complete(*this, context_);
    runQueuedScripts(context_);
}

bool MovieHost::stepLevels()
{
    bool changed = false;
    // A level's scripts may load or unload levels while it steps.
    std::vector<std::shared_ptr<Playhead>> roots;
    for (const auto& [number, root] : levels_)
        roots.push_back(root);
    for (const auto& root : roots)
        if (root->onStage())
            changed |= root->step(context_);
    return changed;
}

LoadTarget MovieHost::loadTarget(Object* clip)
{
    const auto found = clipOf(clip);
    if (!found)
        return {nullptr, -1};
    if (found == root_.lock())
        return {nullptr, 0};
    for (const auto& [number, root] : levels_)
        if (root == found)
            return {nullptr, number};
    return {objectOf(*found), -1};
}

Object* MovieHost::targetObject(LoadTarget target)
{
    if (target.level == 0) {
        const auto root = root_.lock();
        return root ? objectOf(*root) : nullptr;
    }
    if (target.level > 0) {
        const auto found = levels_.find(target.level);
        return found != levels_.end() ? objectOf(*found->second) : nullptr;
    }
    const auto clip = clipOf(target.clip);
    return clip ? objectOf(*clip) : nullptr;
}

Object* MovieHost::putContent(LoadTarget target, std::shared_ptr<const Movie> movie)
{
    if (target.level >= 0) {
        if (!movie)
            return nullptr;
        auto root = std::make_shared<Playhead>(movie->timeline(), 0);
        root->setLoadedMovie(std::move(movie));
        if (target.level == 0) {
            // The player's own movie goes: the player shows the new root from now on.
            if (const auto old = root_.lock()) {
                old->queueUnload(context_, context_.scriptQueue);
                old->leaveStage();
            }
            root_ = root;
            replacedRoot_ = root;
        } else {
            unloadContent(target);
            levels_[target.level] = root;
        }
        root->gotoFrame(context_, 0, true);
        root->queueClipEvent(context_, ClipEvent::Load);
        return objectOf(*root);
    }
    const auto clip = clipOf(target.clip);
    const auto parent = clip ? clip->parent() : nullptr;
    Instance* instance = parent ? parent->instanceOf(*clip) : nullptr;
    if (!instance)
        return nullptr;
    const Timeline& timeline = movie ? movie->timeline() : emptyTimeline();
    auto content = std::make_shared<Playhead>(timeline, clip->nesting(), parent);
    content->setLoadedMovie(std::move(movie));
    // The clip's own onClipEvent handlers stay with it; its variables go with its content.
    content->setClipActions(clip->clipActions());
    clip->queueUnload(context_, context_.scriptQueue);
    setLocksRoot(*content, locksRoot(*clip));
    // The entry keeps its character, so that the timeline moving it leaves the content be.
    instance->sprite = content;
    content->startClipEvents(context_);
    content->gotoFrame(context_, 0, true);
    return objectOf(*content);
}

void MovieHost::unloadContent(LoadTarget target)
{
    if (target.level > 0) {
        const auto found = levels_.find(target.level);
        if (found == levels_.end())
            return;
        const auto root = found->second;
        levels_.erase(found);
        root->queueUnload(context_, context_.scriptQueue);
        root->leaveStage();
        return;
    }
    if (target.clip)
        putContent(target, nullptr);
}

std::shared_ptr<Playhead> MovieHost::levelRoot(int level) const
{
    if (level == 0)
        return root_.lock();
    const auto found = levels_.find(level);
    return found != levels_.end() ? found->second : nullptr;
}

int MovieHost::levelOf(const Playhead& root) const
{
    if (&root == root_.lock().get())
        return 0;
    for (const auto& [number, level] : levels_)
        if (level.get() == &root)
            return number;
    return -1;
}

std::shared_ptr<Playhead> MovieHost::rootFor(std::shared_ptr<Playhead> clip)
{
    while (auto parent = clip->parent()) {
        // A movie loaded into a clip may keep _root for itself with _lockroot.
        if (showsLoadedMovie(*clip) && locksRoot(*clip))
            return clip;
        clip = std::move(parent);
    }
    return clip;
}

bool MovieHost::locksRoot(const Playhead& clip) const
{
    const auto found = lockedRoots_.find(&clip);
    return found != lockedRoots_.end() && found->second.lock().get() == &clip;
}

void MovieHost::setLocksRoot(const Playhead& clip, bool locks)
{
    if (locks)
        lockedRoots_[&clip] = clip.weak_from_this();
    else
        lockedRoots_.erase(&clip);
}

double MovieHost::fileBytesOf(const Playhead& clip)
{
    if (!clip.parent() && !clip.loadedMovie())
        return static_cast<double>(mainFileBytes_);
    const auto source = showsLoadedMovie(clip) ? loads_.sourceOf(*clip.loadedMovie()) : std::nullopt;
    return static_cast<double>(source ? source->bytes : clip.timeline().bytes);
}

double MovieHost::bytesOf(const Playhead& clip)
{
    const auto source = showsLoadedMovie(clip) ? loads_.sourceOf(*clip.loadedMovie()) : std::nullopt;
    return static_cast<double>(source && source->image ? source->bytes : clip.timeline().bytes);
}

int MovieHost::versionOf(const Playhead& clip)
{
    if (!clip.loadedMovie())
        return movie().version();
    const auto source = loads_.sourceOf(*clip.loadedMovie());
    return source && source->image ? -1 : clip.loadedMovie()->version();
}

std::string MovieHost::urlOf(const Playhead& clip)
{
    std::shared_ptr<const Playhead> at = clip.shared_from_this();
    while (!showsLoadedMovie(*at) && at->parent())
        at = at->parent();
    if (!at->loadedMovie())
        return loads_.files().movieUrl();
    const auto source = loads_.sourceOf(*at->loadedMovie());
    return source ? source->url : std::string();
}

}
