#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "movie/format/Geometry.h"
#include "movie/format/Movie.h"
#include "movie/display/Drawing.h"
#include "movie/display/ClipDrag.h"
#include "movie/display/ScriptHost.h"

namespace movie {

class EditText;
class Playhead;

inline constexpr std::size_t kWorkPerOperation = 1u << 21;

// Frame scripts wait here until the display lists of the step are built.
// A clip event (non-zero `event`) holds its clip, which may already be off the display list.
struct QueuedScripts {
    std::weak_ptr<Playhead> timeline;
    int frame = 0;
    int chain = 0;
    std::uint32_t event = 0;
    std::shared_ptr<Playhead> eventClip;
    // Only the frame's init scripts, which run before the clips it places are constructed.
    bool initOnly = false;
    // One of the frame's scripts, or all when negative.
    int script = -1;
};

// Shared by every timeline of one player while frames change.
struct RunContext {
    const Movie& movie;
    // Runs the actions of frames and buttons; null runs none.
    ScriptHost* scripts = nullptr;
    // Bounds the instance tree however sprites place each other.
    int liveInstances = 0;
    // Unnamed clips, buttons and text fields are called "instance<n>", n counting them so far.
    int clipsMade = 0;
    bool stopSoundsRequested = false;
    // Event sounds of the frames reached since the player last took them, with the clip whose
    // frame started each (its Sound objects set how loud it plays).
    struct StartedSound {
        SoundStart start;
        std::weak_ptr<const Playhead> clip;
    };
    std::vector<StartedSound> startedSounds;
    // Display commands one operation may still apply; a hostile file cannot stall a tick.
    std::size_t workLeft = 0;
    std::deque<QueuedScripts> scriptQueue;
    // Construct and unload events since scripts last ran; they come before the queue.
    std::deque<QueuedScripts> eventsFirst;
    bool runningScripts = false;
    // How many gotos led to the scripts running now.
    int chain = 0;
    std::unordered_set<const std::uint8_t*> initScriptsRun;
    // Where trace() lines go; empty drops them.
    std::function<void(std::string_view)> trace;
    // fscommand(command, arguments) from a script; empty drops them.
    std::function<void(std::string_view, std::string_view)> command;
    // Milliseconds since the movie started, on the player's clock.
    double nowMs = 0;
    // Where the pointer last was, in the stage's twips (each root has its own place there).
    Point pointer;
    // How the stage's twips mapped into the window's pixels then.
    Matrix stageToDevice = Matrix::scale(1.0 / 20, 1.0 / 20);
    // The clip startDrag made follow the pointer.
    ClipDrag drag;
};

// Counts an instance against RunContext::liveInstances for as long as it exists.
class InstanceToken {
public:
    InstanceToken() = default;
    explicit InstanceToken(int& counter) : counter_(&counter) { ++*counter_; }
    InstanceToken(InstanceToken&& other) noexcept : counter_(std::exchange(other.counter_, nullptr)) {}
    InstanceToken& operator=(InstanceToken&& other) noexcept;
    ~InstanceToken();

private:
    int* counter_ = nullptr;
};

// The timeline of a placed sprite, held by its entry in a display list; the timeline learns
// when the entry lets go of it, so that it knows it left the stage.
class SpriteRef {
public:
    SpriteRef() = default;
    SpriteRef(std::shared_ptr<Playhead> sprite) : sprite_(std::move(sprite)) {}
    SpriteRef(SpriteRef&& other) noexcept = default;
    SpriteRef& operator=(SpriteRef&& other) noexcept;
    SpriteRef& operator=(std::shared_ptr<Playhead> sprite);
    ~SpriteRef() { release(); }

    void reset() { *this = nullptr; }
    Playhead* get() const { return sprite_.get(); }
    Playhead* operator->() const { return sprite_.get(); }
    Playhead& operator*() const { return *sprite_; }
    explicit operator bool() const { return sprite_ != nullptr; }
    const std::shared_ptr<Playhead>& shared() const { return sprite_; }

private:
    void release();

    std::shared_ptr<Playhead> sprite_;
};

// A shape the timeline placed at a depth already taken: the platform keeps it, under what
// was there.
struct Underlay {
    std::uint16_t characterId = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    std::uint16_t ratio = 0;
    InstanceToken token;
};

struct Instance {
    std::uint16_t characterId = 0;
    int placedFrame = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    std::uint16_t ratio = 0;
    std::string name;
    std::uint16_t clipDepth = 0;
    bool visible = true;
    // Whether the focus on it shows a rectangle; unset follows the movie's _focusrect.
    std::optional<bool> focusRect;
    BlendMode blendMode = BlendMode::Normal;
    // Drop shadows, blurs, glows and the like, run over what it draws, first filter first.
    std::vector<Filter> filters;
    // Drawn once and reused while it looks the same; the pixels do not change.
    bool cacheAsBitmap = false;
    // 0xRRGGBB filling the clip's box under what it shows; scripts set it.
    std::optional<std::uint32_t> opaqueBackground;
    // Once a script moved or recoloured it, the timeline no longer does.
    bool scripted = false;
    // The scales (percent) and rotation (degrees) a script last set, as it set them, while
    // the matrix is still the one they made: a matrix loses a scale's sign and, at zero
    // scale, the rotation.
    struct SetShape {
        double xScale = 100;
        double yScale = 100;
        double rotation = 0;
        // How much further the y axis is turned than the x axis, in radians.
        double skew = 0;
        Matrix made;
    };
    std::optional<SetShape> setShape;
    // Made by a script (an empty clip, a duplicate): the timeline neither places nor removes it.
    bool dynamic = false;
    // Removed; kept until the next frame for the unload handlers it has.
    bool leaving = false;
    // Shared so that a script keeps its own clip alive while a goto removes it.
    SpriteRef sprite;
    // The state of a text field, which scripts may change.
    std::shared_ptr<EditText> field;
    // A script's bitmap shown by attachBitmap (see bitmapShape()).
    std::shared_ptr<const Shape> bitmap;
    // Shapes placed at this depth after it, each drawn under the ones before it.
    std::vector<Underlay> beneath;
    InstanceToken token;
};

inline constexpr int kMaxNesting = 32;
// The depth scripts call 0: timelines place below it, scripts from it up.
inline constexpr int kScriptDepthOrigin = 16384;
// Scripts remove only the clips at depths 0 to this, on their scale.
inline constexpr int kMaxRemovableDepth = 2130690031;
// The deepest depth scripts may place a clip at, on their scale.
inline constexpr int kMaxScriptDepth = 2130690044;

// The method of a clip object (and of the Mouse's listeners) that hears a clip event:
// "onLoad", "onMouseDown"...; null for events only onClipEvent handlers hear.
const char* clipHandlerName(std::uint32_t event);

// The timeline of a clip made empty by a script: one frame with nothing on it.
const Timeline& emptyTimeline();
inline constexpr int kMaxInstances = 20000;
inline constexpr int kMaxActionChain = 8;
inline constexpr std::size_t kMaxQueuedScripts = 1u << 16;
inline constexpr std::size_t kMaxQueuedSounds = 256;

// The state of one timeline (the movie's or a sprite instance's): current frame,
// playing flag and display list by depth.
class Playhead : public std::enable_shared_from_this<Playhead> {
public:
    Playhead(const Timeline& timeline, int nesting, std::weak_ptr<Playhead> parent = {})
        : timeline_(&timeline), nesting_(nesting), parent_(std::move(parent)),
          stagePlacement_(nesting == 0 ? std::make_unique<Instance>() : nullptr)
    {
    }
    ~Playhead() { setMask(nullptr); }
    Playhead(const Playhead&) = delete;
    Playhead& operator=(const Playhead&) = delete;

    int currentFrame() const { return current_ < 0 ? 0 : current_; }
    // Whether the timeline has shown a frame yet; a clip made empty by a script waits a frame.
    bool started() const { return current_ >= 0; }
    int frameCount() const { return timeline_->frameCount; }
    bool playing() const { return playing_; }
    void setPlaying(bool playing) { playing_ = playing; }
    const std::map<int, Instance>& displayList() const { return displayList_; }
    const Timeline& timeline() const { return *timeline_; }
    // A button instance shows another of its states: what the old state placed goes, and
    // the new state's frame is built afresh, its scripts and clip events queued.
    void showState(RunContext& context, const Timeline& state);
    std::shared_ptr<Playhead> parent() const { return parent_.lock(); }
    // The entry of `child` in this display list, or null once it was removed.
    Instance* instanceOf(const Playhead& child);
    // A sprite instance by name.
    std::shared_ptr<Playhead> child(const std::string& name, bool caseSensitive) const;
    // The instance name under the parent; empty for the main timeline.
    std::string name() const;
    Instance* instanceAt(int depth);
    int nesting() const { return nesting_; }
    // A root's own place on the stage (matrix, colours, filters...), which scripts set as they
    // set a clip's; null for a clip, whose parent's display list holds its place.
    Instance* stagePlacement() { return stagePlacement_.get(); }
    const Instance* stagePlacement() const { return stagePlacement_.get(); }
    // The character this clip shows; 0 for the main timeline and empty clips.
    std::uint16_t characterId() const { return characterId_; }
    void setCharacterId(std::uint16_t id) { characterId_ = id; }
    // What scripts drew on this clip, under its children; null until they draw.
    const Drawing* drawing() const { return drawing_.get(); }
    Drawing& ownDrawing();
    // The clip whose shapes show this one (setMask); a clip masking another is not drawn itself.
    std::shared_ptr<Playhead> mask() const;
    void setMask(const std::shared_ptr<Playhead>& mask);
    bool masksAnother() const { return masking_ > 0; }
    // The scaling grid of its symbol (DefineScalingGrid), or one a script gave it, in its own
    // twips: when the clip is scaled, the corners outside keep their size, the edges stretch
    // one way and the middle both.
    const std::optional<Rect>& scalingGrid() const { return scalingGrid_; }
    void setScalingGrid(const std::optional<Rect>& grid) { scalingGrid_ = grid; }
    // The movie whose characters this timeline shows: one loaded into it or into a clip it
    // lies in, else (null) the player's own. The clips it places share it.
    const std::shared_ptr<const Movie>& loadedMovie() const { return movie_; }
    void setLoadedMovie(std::shared_ptr<const Movie> movie) { movie_ = std::move(movie); }
    const Movie& movie(const RunContext& context) const { return movie_ ? *movie_ : context.movie; }

    // Shows `frame` (clamped), rebuilding the display list from the start when going back.
    // With runActions, the frame's actions run once it is reached.
    void gotoFrame(RunContext& context, int frame, bool runActions);
    // One tick of this timeline and every one inside it, the clips made last first: each
    // advances if playing, looping at its end. Returns whether any frame changed.
    bool step(RunContext& context);
    // Runs the scripts of `frame` (or only its init scripts, or its `script`th) while the
    // clip plays on the stage, even when a later goto moved it on.
    void runFrameScripts(RunContext& context, int frame, bool initOnly = false, int script = -1);
    // The onClipEvent handlers its PlaceObject gave this clip; they live in the movie.
    void setClipActions(std::span<const ClipAction> actions) { clipActions_ = actions; }
    std::span<const ClipAction> clipActions() const { return clipActions_; }
    void runClipEvent(RunContext& context, std::uint32_t event);
    // Queues the handlers of `event`, if this clip has any.
    void queueClipEvent(RunContext& context, std::uint32_t event);
    void queueClipEvent(RunContext& context, std::uint32_t event, std::deque<QueuedScripts>& queue);
    // Whether every timeline from this one up to the root still lists it.
    bool onStage() const;
    // On the stage and not waiting to leave it: it plays and hears the frame's events.
    bool active() const;
    // Called by the display list entry that held this timeline when it lets go.
    void leaveStage() { removed_ = true; }
    // While its unload handlers run, a removed clip still answers to scripts.
    bool unloading() const { return unloading_; }
    // The events of a clip just placed: initialize, construct and load.
    void startClipEvents(RunContext& context);
    // Queues the handlers of `event` of every clip in this tree: the higher depths first,
    // each clip after those inside it. For events of the whole player (the mouse).
    void queueClipEventTree(RunContext& context, std::uint32_t event);
    // Queues the unload handlers of this clip, those of its children first.
    void queueUnload(RunContext& context, std::deque<QueuedScripts>& queue);
    // Puts a clip made by a script at `depth`, in place of what was there, showing `timeline`
    // from its first frame; null when the instance limits allow no more.
    // A copy's onClipEvent handlers (`clipActions`) start it as if the timeline had placed it.
    std::shared_ptr<Playhead> placeClip(RunContext& context, int depth, std::uint16_t characterId,
                                        const Timeline& timeline, const std::string& name,
                                        std::span<const ClipAction> clipActions = {});
    // Puts an empty clip at `depth`, in place of what was there; it enters its one frame with the
    // next frame its parent runs. Null when the instance limits allow no more.
    std::shared_ptr<Playhead> placeEmptyClip(RunContext& context, int depth, const std::string& name);
    // Puts a text field made by a script at `depth`, in place of what was there; null when the
    // instance limits allow no more.
    std::shared_ptr<EditText> placeField(RunContext& context, int depth, const std::string& name, const Rect& bounds);
    // Puts a script's bitmap at `depth`, in place of what was there; false when the instance
    // limits allow no more.
    bool placeBitmap(RunContext& context, int depth, std::shared_ptr<const Shape> bitmap);
    // Removes what the timeline placed at `depth`, queuing its unload handlers.
    void removeWithUnload(RunContext& context, int depth, bool afterScripts = false);
    bool hasUnloadHandlers(RunContext& context) const;
    // Puts what is at `from` at `to` and the other way round; either may be empty. The timeline
    // no longer places or moves what a script moved, though it may still remove it.
    void swapDepths(int from, int to);

private:
    // Puts a clip made by a script at `depth` without entering its first frame.
    std::shared_ptr<Playhead> addClip(RunContext& context, int depth, std::uint16_t characterId,
                                      const Timeline& timeline, const std::string& name);
    // What a script places: the timeline neither moves nor removes it; it counts against the limits.
    Instance scriptPlaced(RunContext& context, const std::string& name) const;
    void applyFrame(RunContext& context, int frame, bool runActions);
    void place(RunContext& context, const DisplayCommand& command, int frame, bool runActions);
    // A PlaceObject without the move flag where something already is.
    void placeAtTaken(RunContext& context, const DisplayCommand& command, Instance& taken);
    void createSprite(RunContext& context, Instance& instance, bool runActions,
                      std::span<const ClipAction> clipActions = {});
    // Gives a sprite made here for `characterId` its character and the movie it shows.
    void adopt(RunContext& context, Playhead& sprite, std::uint16_t characterId) const;
    // Counts a clip made, and names it "instance<n>" when it has no name.
    static void nameNew(RunContext& context, Instance& instance);
    void rebuildTo(RunContext& context, int frame, bool runActions);
    std::unordered_set<const Playhead*> spritesShown() const;
    // Starts the clips of this display list that are not in `before`, as if just placed.
    void startNewSprites(RunContext& context, const std::unordered_set<const Playhead*>& before);
    void startPlaced(RunContext& context);
    void queueScripts(RunContext& context, int frame, int script = -1);
    void queueInitScripts(RunContext& context, int frame);
    void queueSounds(RunContext& context, int frame);
    void runClipHandlers(RunContext& context, std::uint32_t event);
    // Whether `test` holds for this clip or one of those it lies in.
    bool upToRoot(bool (*test)(const Playhead&)) const;
    // This timeline's part of a tick.
    bool advance(RunContext& context);
    // Takes away the clips removed last frame that waited for their unload handlers.
    void dropLeaving();
    void collectTree(std::vector<std::shared_ptr<Playhead>>& clips);

    const Timeline* timeline_;
    int nesting_;
    std::weak_ptr<Playhead> parent_;
    std::unique_ptr<Instance> stagePlacement_;
    int current_ = -1;
    bool playing_ = true;
    std::map<int, Instance> displayList_;
    std::span<const ClipAction> clipActions_;
    std::uint16_t characterId_ = 0;
    std::unique_ptr<Drawing> drawing_;
    std::weak_ptr<Playhead> mask_;
    // Where the parent's list held this clip when last asked; only a hint.
    mutable int depthHint_ = 0;
    // How many clips this one masks.
    int masking_ = 0;
    std::optional<Rect> scalingGrid_;
    std::shared_ptr<const Movie> movie_;
    // Made later, stepped earlier.
    std::uint64_t serial_ = nextSerial();
    bool removed_ = false;
    bool unloading_ = false;
    // Removed, but kept on the list for the rest of the frame.
    bool leaving_ = false;
    std::string removedName_;

    static std::uint64_t nextSerial();
};

}
