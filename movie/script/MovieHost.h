#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "movie/display/ScriptHost.h"
#include "movie/format/Geometry.h"
#include "movie/script/ButtonObject.h"
#include "movie/script/ClipObject.h"
#include "movie/script/FileLoads.h"
#include "movie/script/Machine.h"
#include "movie/script/KeyObject.h"
#include "movie/script/MouseObject.h"
#include "movie/script/PlaybackSettings.h"
#include "movie/script/SelectionObject.h"
#include "movie/script/TextFields.h"
#include "movie/script/SharedObjectLibrary.h"
#include "movie/script/SoundChannels.h"

namespace movie {
class Movie;
struct RunContext;
}

namespace movie::script {

// The script stage of one loaded movie: its machine, the clip objects of its timelines, and
// the link between them and the display. The player owns it; `context` and `root` are the
// player's and outlive it.
class MovieHost final : public MachineHost, public ScriptHost {
public:
    MovieHost(RunContext& context, std::shared_ptr<Playhead> root);
    ~MovieHost() override;

    Machine& machine() { return machine_; }
    MouseObject& mouse() { return mouse_; }
    KeyObject& keys() { return keys_; }
    SelectionObject& selection() { return selection_; }
    PlaybackSettings& settings() { return settings_; }
    TextFields& textFields() { return textFields_; }
    SoundChannels& sounds() { return sounds_; }
    SharedObjects& sharedObjects() { return sharedObjects_; }
    const Movie& movie() const;
    RunContext& context() { return context_; }
    // Where the pointer last was, in the stage's twips (each root has its own place there).
    Point pointer() const;
    // How the stage's twips mapped into the window's pixels at the pointer's last move.
    const Matrix& stageToDevice() const;
    // What a dragged clip was dropped on (_droptarget), or null.
    std::shared_ptr<Playhead> dropTarget(const Playhead& clip) const;

    // The timeline whose actions run now (the innermost), or the root between scripts.
    ClipObject* runningTimeline();

    // The object of a clip: made on first use, the same one while the clip lives.
    ClipObject* objectOf(Playhead& clip);
    // What scripts get for a clip or a button: a button's object from version 6, before
    // that the clip it lies in (buttons were no objects then).
    Object* displayObjectOf(Playhead& clip);
    bool isButton(const Playhead& clip) const;
    // Whether `name` is that of a shape, bitmap or static text the clip shows: scripts
    // find the clip itself by such a name.
    bool namesShape(const Playhead& clip, std::string_view name) const;
    // The clip an object stands for (a button's instance too); null for other objects and clips that are gone.
    std::shared_ptr<Playhead> clipOf(const Value& value);
    std::shared_ptr<Playhead> clipOf(Object* object);
    // "_level0.a.b", or "/a/b" with slash syntax.
    std::string pathOf(const Playhead& clip, bool slashSyntax) const;
    // The object of the clip a path names from the root now, or null.
    ClipObject* findByPath(std::string_view path);

    // Clips scripts make and remove; depths are the display list's (kScriptDepthOrigin is 0 to scripts).
    ClipObject* createEmptyClip(Playhead& parent, const std::string& name, int depth);
    ClipObject* duplicateClip(Playhead& clip, const std::string& name, int depth);
    // A clip of the library symbol `symbol` (any case); `init`'s properties are set on it before
    // its class's constructor runs. Null when there is no such sprite or no room.
    ClipObject* attachClip(Playhead& parent, std::string_view symbol, const std::string& name, int depth,
                           Object* init);
    void removeClip(Playhead& clip);
    // The character exported as `symbol` (any case), once the movie has loaded that far.
    std::optional<std::uint16_t> exportedCharacter(std::string_view symbol);

    // Before a frame's scripts (or a mouse event's): a fresh budget of `actionBudget` actions.
    void beginFrame();
    void setActionBudget(std::size_t actions) { actionBudget_ = actions; }
    // After a frame: timers that are due run, then the heap is collected if it asks to be.
    // True when scripts ran or a field shows another value since beginFrame: the picture may
    // have changed though no timeline moved.
    bool afterFrame();
    // Frees every script object nothing reaches, keeping the clips on the display list.
    void collectNow();
    // The files of the movie's folder that scripts may load.
    void setFiles(MovieFiles files) { loads_.setFiles(std::move(files)); }
    // Delivers the files asked for so far, then runs the scripts that queued (after a frame).
    void completeLoads();
    FileLoads& loads() { return loads_; }
    // Movies loaded into levels above the main one (level 0), by number.
    const std::map<int, std::shared_ptr<Playhead>>& levels() const { return levels_; }
    // One frame step of each level's timelines; whether any frame changed.
    bool stepLevels();
    // Where a clip argument or a level number of a loading method points: a level's root is
    // its level. Null clip and level -1 when it names nothing.
    LoadTarget loadTarget(Object* clip);
    // The object of a target's clip now, or null.
    Object* targetObject(LoadTarget target);
    // Puts a loaded movie (or nothing, when null) in place of the target's content; returns
    // the object of the clip that shows it.
    Object* putContent(LoadTarget target, std::shared_ptr<const Movie> movie);
    // A level goes; a clip is left empty.
    void unloadContent(LoadTarget target);
    // The size of the file a clip's movie came from, as a loader counts it: the player's own
    // file for level 0, the loaded file for a loaded movie's root; else what defines the clip.
    double fileBytesOf(const Playhead& clip);
    void setMainFileBytes(std::size_t bytes) { mainFileBytes_ = bytes; }
    // getBytesTotal: the bytes that define the clip; a loaded image's are its file's.
    double bytesOf(const Playhead& clip);
    // _url: where the movie the clip belongs to came from.
    std::string urlOf(const Playhead& clip);
    // getSWFVersion: the version of the movie the clip belongs to; -1 for a loaded image.
    int versionOf(const Playhead& clip);
    // The root a movie loaded into level 0 made, once, for the player to show from then on.
    std::shared_ptr<Playhead> takeReplacedRoot() { return std::move(replacedRoot_); }
    // _lockroot: whether a clip is _root to the movie loaded into it; a movie loading into it keeps it.
    bool locksRoot(const Playhead& clip) const;
    void setLocksRoot(const Playhead& clip, bool locks);

    void runActions(RunContext& context, Playhead& timeline, std::span<const std::uint8_t> code) override;
    void runClipHandler(RunContext& context, Playhead& timeline, std::string_view name) override;
    void adoptClass(RunContext& context, Playhead& clip) override;
    bool scriptsKnow(const Playhead& clip) const override { return clips_.contains(&clip); }
    bool hasHandler(const Playhead& clip, std::string_view name) override;
    void constructClip(RunContext& context, Playhead& clip) override;
    void broadcastMouse(RunContext& context, std::string_view message) override;
    PointerSettings pointerSettings(const Playhead& clip) override;
    void fieldPlaced(RunContext& context, Playhead& parent, const std::shared_ptr<EditText>& field) override;

    void trace(std::string_view line) override;
    double now() const override;
    Object* resolveTarget(Object* from, std::string_view path) override;
    std::string targetPath(Object* clip, bool slashSyntax) override;
    void callFrame(Object* clip, std::string_view frame) override;
    Object* parentOf(Object* clip) override;
    Object* rootOf(Object* clip) override;
    bool clipRemoved(Object* clip) override;
    Object* clipNow(Object* clip) override;
    void timelineAction(Object* clip, TimelineAction action) override;
    bool gotoFrame(Object* clip, int frame, bool play) override;
    bool gotoLabel(Object* clip, std::string_view label, bool play) override;
    int labelFrame(Object* clip, std::string_view label) override;
    int framesLoaded(Object* clip) override;
    int totalFrames(Object* clip) override;
    Value getProperty(Object* clip, int index) override;
    void setProperty(Object* clip, int index, const Value& value) override;
    void cloneSprite(Object* clip, std::string_view name, int depth) override;
    void removeSprite(Object* clip) override;
    void startDrag(Object* clip, bool lockCenter, const double* bounds) override;
    void stopDrag() override;
    void getUrl(Object* clip, std::string_view url, std::string_view target, int method) override;
    bool loadData(Object* requester, std::string_view url) override;

private:
    // What _root is for a clip: its level's root, or the nearest loaded movie's that locks it.
    std::shared_ptr<Playhead> rootFor(std::shared_ptr<Playhead> clip);
    std::shared_ptr<Playhead> levelRoot(int level) const;
    // The level a root timeline is, or -1 when it is none (a clip taken off the stage).
    int levelOf(const Playhead& root) const;
    std::shared_ptr<Playhead> walk(std::shared_ptr<Playhead> from, std::string_view path);
    std::shared_ptr<Playhead> stepInto(const std::shared_ptr<Playhead>& clip, std::string_view name);
    // Calls `name` on a clip's object when it is a function; what the call throws stays inside.
    void callHandler(ClipObject* clip, std::string_view name);
    void callButtonHandler(ButtonObject* button, std::string_view name);
    void installMovieClip();
    // The class registered for the library symbol a clip was made from, or null.
    Object* classOf(const Playhead& clip);
    Object* classPrototypeOf(const Playhead& clip);
    int framesReached();
    void runConstructor(ClipObject* object, Object* constructor);

    RunContext& context_;
    std::weak_ptr<Playhead> root_;
    Machine machine_;
    std::unordered_map<const Playhead*, ClipObject*> clips_;
    // Roots too: a script's timeline object lives while the script runs.
    std::vector<ClipObject*> running_;
    Object* clipPrototype_ = nullptr;
    MouseObject mouse_;
    KeyObject keys_;
    SelectionObject selection_;
    PlaybackSettings settings_;
    ButtonObjects buttons_;
    TextFields textFields_{*this};
    SoundChannels sounds_;
    SharedObjects sharedObjects_;
    Scope* globalScope_ = nullptr;
    std::size_t actionBudget_ = Machine::kActionBudget;
    // Frames the Call action runs inside one another; bounded as calls are.
    int frameCallDepth_ = 0;
    int framesReached_ = 0;
    FileLoads loads_;
    std::map<int, std::shared_ptr<Playhead>> levels_;
    std::shared_ptr<Playhead> replacedRoot_;
    std::size_t mainFileBytes_ = 0;
    // Checked against the clip itself: another may reuse a gone clip's memory.
    std::unordered_map<const Playhead*, std::weak_ptr<const Playhead>> lockedRoots_;
};

}
