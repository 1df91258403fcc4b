#include "movie/display/ClipDrag.h"

#include "movie/display/Bounds.h"

#include <algorithm>
#include <cmath>

#include "movie/display/Bounds.h"
#include "movie/display/HitTest.h"
#include "movie/display/Playhead.h"
#include "movie/display/PointerTargets.h"

namespace movie {

namespace {

// Far beyond any stage; bounds past it are cut to it.
constexpr double kFarTwips = 1 << 28;

// The pointer in the twips of the clip's parent, or none when that space is degenerate.
std::optional<Point> pointerInParent(const RunContext& context, const Playhead& clip)
{
    const auto parent = clip.parent();
    Matrix fromStage;
    if (!parent || !clipToStage(*parent).invert(fromStage))
        return std::nullopt;
    return fromStage.apply(context.pointer);
}

// The clip that shows the topmost shape under `point` (root twips), leaving `dragged` out.
class DropFinder {
public:
    DropFinder(const Movie& movie, const Playhead& dragged, Point point)
        : movie_(movie), dragged_(dragged), point_(point)
    {
    }

    Playhead* search(Playhead& timeline, const Matrix& toRoot, int nesting)
    {
        if (nesting >= kMaxNesting)
            return nullptr;
        const auto& list = timeline.displayList();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const Instance& instance = it->second;
            if (!instance.visible || instance.clipDepth || instance.leaving || instance.sprite.get() == &dragged_)
                continue;
            const Matrix matrix = toRoot * instance.matrix;
            if (instance.sprite) {
                if (Playhead* found = search(*instance.sprite, matrix, nesting + 1))
                    return found;
                continue;
            }
            if (covers(instance, matrix))
                return &timeline;
        }
        return nullptr;
    }

private:
    // A shape by its outline, a text by its box.
    bool covers(const Instance& instance, const Matrix& toRoot) const
    {
        if (const Shape* shape = movie_.shape(instance.characterId, instance.ratio))
            return shapeContains(*shape, toRoot, point_);
        const Character* character = movie_.character(instance.characterId);
        const Rect* box = nullptr;
        if (const auto* text = character ? std::get_if<TextDefinition>(character) : nullptr)
            box = &text->bounds;
        else if (const auto* field = character ? std::get_if<EditTextDefinition>(character) : nullptr)
            box = &field->bounds;
        Matrix fromRoot;
        if (!box || !toRoot.invert(fromRoot))
            return false;
        const Point local = fromRoot.apply(point_);
        return local.x >= box->xMin && local.x <= box->xMax && local.y >= box->yMin && local.y <= box->yMax;
    }

    const Movie& movie_;
    const Playhead& dragged_;
    Point point_;
};

std::shared_ptr<Playhead> topOf(std::shared_ptr<Playhead> clip)
{
    while (auto parent = clip->parent())
        clip = std::move(parent);
    return clip;
}

}

void ClipDrag::start(RunContext& context, Playhead& clip, bool lockCenter, std::optional<DragBounds> bounds)
{
    const auto parent = clip.parent();
    const Instance* instance = parent ? parent->instanceOf(clip) : nullptr;
    const auto pointer = pointerInParent(context, clip);
    if (!instance || !pointer)
        return;
    if (bounds) {
        for (double* side : {&bounds->left, &bounds->top, &bounds->right, &bounds->bottom})
            *side = std::isfinite(*side) ? std::clamp(*side, -kFarTwips, kFarTwips) : 0;
        auto& [left, top, right, bottom] = *bounds;
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    clip_ = clip.weak_from_this();
    dragging_ = true;
    bounds_ = bounds;
    offset_ = lockCenter ? Point{} : Point{instance->matrix.tx - pointer->x, instance->matrix.ty - pointer->y};
    follow(context);
}

void ClipDrag::stop(RunContext& context)
{
    follow(context);
    dragging_ = false;
}

bool ClipDrag::follow(RunContext& context)
{
    const auto clip = dragging_ ? clip_.lock() : nullptr;
    const auto parent = clip ? clip->parent() : nullptr;
    Instance* instance = parent ? parent->instanceOf(*clip) : nullptr;
    const auto pointer = clip ? pointerInParent(context, *clip) : std::nullopt;
    if (!instance || !pointer || !clip->onStage()) {
        dragging_ = false;
        return false;
    }
    Point at = *pointer + offset_;
    if (bounds_) {
        at.x = std::clamp(at.x, bounds_->left, bounds_->right);
        at.y = std::clamp(at.y, bounds_->top, bounds_->bottom);
    }
    const bool moved = at.x != instance->matrix.tx || at.y != instance->matrix.ty;
    instance->matrix.tx = at.x;
    instance->matrix.ty = at.y;
    instance->scripted = true;
    const Point origin = clipToRoot(*clip).apply({0, 0});
    const auto root = topOf(clip);
    Playhead* found = DropFinder(context.movie, *clip, origin).search(*root, Matrix{}, 0);
    dropTarget_ = found && found != root.get() ? found->weak_from_this() : std::weak_ptr<Playhead>();
    return moved;
}

std::shared_ptr<Playhead> ClipDrag::dropTarget(const Playhead& clip) const
{
    return clip_.lock().get() == &clip ? dropTarget_.lock() : nullptr;
}

}
