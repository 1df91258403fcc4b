#include "movie/display/PointerTargets.h"

#include "movie/display/Bounds.h"
#include <algorithm>

#include "movie/display/Bounds.h"
#include "movie/display/HitTest.h"

namespace movie {

namespace {

// Display commands one hit test may look at, however sprites in hit areas nest.
constexpr int kHitTestWork = 100000;

bool handlesButtonEvents(std::span<const ClipAction> actions)
{
    return std::any_of(actions.begin(), actions.end(),
                       [](const ClipAction& action) { return action.events & ClipEvent::ButtonEvents; });
}

class TargetFinder {
public:
    TargetFinder(RunContext& context, const Matrix& rootToDevice, Point point)
        : context_(context), rootToDevice_(rootToDevice), point_(point)
    {
    }

    std::optional<PointerTarget> search(Playhead& timeline, const Matrix& toDevice, int nesting)
    {
        if (nesting >= kMaxNesting)
            return std::nullopt;
        // A level or a clip a movie was loaded into shows that movie's characters.
        const Movie& movie = timeline.movie(context_);
        const auto& list = timeline.displayList();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const Instance& instance = it->second;
            if (!instance.sprite || instance.clipDepth != 0 || !instance.visible || instance.leaving)
                continue;
            if (!insideMasks(movie, list, it->first, toDevice))
                continue;
            if (auto found = visit(*instance.sprite, toDevice * instance.matrix, nesting))
                return found;
        }
        return std::nullopt;
    }

private:
    std::optional<PointerTarget> visit(Playhead& clip, const Matrix& toDevice, int nesting)
    {
        PointerTarget target = pointerTarget(context_, clip);
        const Movie& movie = clip.movie(context_);
        if (target.button) {
            if (inHitArea(movie, target.button->state(ButtonState::HitTest), toDevice, 0))
                return target;
            return std::nullopt;
        }
        if (!target.settings.handlesMouse)
            return search(clip, toDevice, nesting + 1);
        const Playhead* hitArea = target.settings.hitArea.get();
        const bool hit = hitArea ? timelineContains(hitArea->movie(context_), *hitArea,
                                                    rootToDevice_ * clipToRoot(*hitArea), point_)
                                 : timelineContains(movie, clip, toDevice, point_);
        return hit ? std::optional(std::move(target)) : std::nullopt;
    }

    // Whether every mask over `depth` lets the point through.
    bool insideMasks(const Movie& movie, const std::map<int, Instance>& list, int depth, const Matrix& toDevice)
    {
        for (auto it = list.begin(); it != list.end() && it->first < depth; ++it) {
            const Instance& mask = it->second;
            if (mask.clipDepth < depth || mask.clipDepth == 0)
                continue;
            const Matrix matrix = toDevice * mask.matrix;
            const Shape* shape = mask.sprite ? nullptr : movie.shape(mask.characterId, mask.ratio);
            const bool covers = mask.sprite ? timelineContains(movie, *mask.sprite, matrix, point_)
                                            : shape && shapeContains(*shape, matrix, point_);
            if (!covers)
                return false;
        }
        return true;
    }

    // Hit areas are static: the first frame of what the hit state places.
    bool inHitArea(const Movie& movie, const Timeline& timeline, const Matrix& toDevice, int nesting)
    {
        const Frame* frame = timeline.frame(0);
        if (!frame || nesting >= kMaxNesting)
            return false;
        for (const auto& command : frame->commands) {
            if (work_-- <= 0)
                return false;
            if (command.remove || !command.characterId)
                continue;
            const Matrix matrix = toDevice * command.matrix.value_or(Matrix{});
            const Character* character = movie.character(*command.characterId);
            if (const Shape* shape = movie.shape(*command.characterId)) {
                if (shapeContains(*shape, matrix, point_))
                    return true;
            } else if (const auto* sprite = std::get_if<SpriteDefinition>(character)) {
                if (inHitArea(movie, sprite->timeline, matrix, nesting + 1))
                    return true;
            }
        }
        return false;
    }

    RunContext& context_;
    Matrix rootToDevice_;
    Point point_;
    int work_ = kHitTestWork;
};

}

PointerTarget pointerTarget(RunContext& context, Playhead& clip)
{
    PointerTarget target{clip.shared_from_this()};
    const Character* character = clip.characterId() ? clip.movie(context).character(clip.characterId()) : nullptr;
    target.button = character ? std::get_if<ButtonDefinition>(character) : nullptr;
    if (context.scripts)
        target.settings = context.scripts->pointerSettings(clip);
    else if (target.button)
        target.settings.trackAsMenu = target.button->trackAsMenu;
    target.settings.handlesMouse = target.settings.handlesMouse || handlesButtonEvents(clip.clipActions());
    return target;
}

std::optional<PointerTarget> findPointerTarget(RunContext& context, std::span<const PointerRoot> roots, Point point)
{
    for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        if (auto found = TargetFinder(context, root->toDevice, point).search(*root->timeline, root->toDevice, 0))
            return found;
    return std::nullopt;
}

}
