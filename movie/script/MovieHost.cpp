/*
 * Links one movie's script machine to its display tree. The constructor builds the global scope
 * and installs MovieClip and the other globals. objectOf keeps one ClipObject per Playhead
 * address, checked against the object's own playhead. Scripts reach clips by object (clipOf) or by
 * path (walk, stepInto), and change the tree through createEmptyClip, duplicateClip, attachClip
 * and removeClip. running_ is a stack of the timelines whose code is running: runActions,
 * callHandler and runConstructor push and pop it, and collectNow marks it along with clips_. Each
 * frame beginFrame resets the action budget, and afterFrame runs timers, queued scripts and loads,
 * then collects when the heap asks to.
 */
#include "movie/script/MovieHost.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "movie/display/Playhead.h"
#include "movie/script/ClipDrawingMethods.h"
#include "movie/script/ClipDragMethods.h"
#include "movie/script/ClipGeometryMethods.h"
#include "movie/script/ClipLoadMethods.h"
#include "movie/script/DisplayProperties.h"
#include "movie/script/MovieClipMethods.h"
#include "movie/script/PointerProperties.h"
#include "movie/script/MovieObjects.h"
#include "movie/script/PlatformGlobals.h"
#include "movie/script/TargetPath.h"
#include "movie/script/TextFieldLibrary.h"
#include "movie/script/TextFieldObject.h"
#include "movie/script/Text.h"
#include "movie/script/library/Library.h"

namespace movie::script {

namespace {

// Where and how a clip is drawn, which a duplicate takes from its original.
struct ClipLook {
    Matrix matrix;
    ColorTransform colors;
    bool visible = true;
    BlendMode blendMode = BlendMode::Normal;
    std::vector<Filter> filters;
    bool cacheAsBitmap = false;
    std::optional<std::uint32_t> opaqueBackground;
    // Kept on the Playhead rather than the Instance, so `of` and `applyTo` read and write it
    // through the clip.
    std::optional<Rect> scalingGrid;

    // The braced list fills the members in declaration order, so the two must stay in step.
    static ClipLook of(const Instance& instance, const Playhead& clip)
    {
        return {instance.matrix,        instance.colorTransform, instance.visible,
                instance.blendMode,     instance.filters,        instance.cacheAsBitmap,
                instance.opaqueBackground, clip.scalingGrid()};
    }

    // Copies every field back; callers use it on a freshly placed instance so the duplicate looks
    // like its original.
    void applyTo(Instance& instance, Playhead& clip) const
    {
        instance.matrix = matrix;
        instance.colorTransform = colors;
        instance.visible = visible;
        instance.blendMode = blendMode;
        instance.filters = filters;
        instance.cacheAsBitmap = cacheAsBitmap;
        instance.opaqueBackground = opaqueBackground;
        clip.setScalingGrid(scalingGrid);
    }
};

}

MovieHost::MovieHost(RunContext& context, std::shared_ptr<Playhead> root)
    : context_(context), root_(root), machine_(*this, context.movie.version())
{
    // The global scope has no parent scope and uses the realm's global object, so every timeline
    // scope made in objectOf chains to it.
    globalScope_ = machine_.heap().make<Scope>(nullptr, machine_.realm().global, Scope::Kind::Global);
    // The depth counts the frame's script as its first level.
    if (const auto depth = context.movie.maxRecursionDepth())
        machine_.limitCallDepth(*depth - 1);
    installMovieClip();
    mouse_.install(machine_);
    keys_.install(machine_);
    selection_.install(machine_);
    buttons_.install(machine_);
    textFields_.install(machine_);
    installMovieClipLoader(machine_);
    installMovieObjects(machine_);
    sharedObjects_.install(machine_);
    installPlatformGlobals(machine_);
}

MovieHost::~MovieHost()
{
    // Runs in the destructor body, so machine_ and the other members still exist while shared
    // objects are saved.
    sharedObjects_.saveAll(machine_);
}

const Movie& MovieHost::movie() const
{
    return context_.movie;
}

Point MovieHost::pointer() const
{
    return context_.pointer;
}

const Matrix& MovieHost::stageToDevice() const
{
    return context_.stageToDevice;
}

std::shared_ptr<Playhead> MovieHost::dropTarget(const Playhead& clip) const
{
    return context_.drag.dropTarget(clip);
}

void MovieHost::installMovieClip()
{
    // One prototype is shared by every clip object that has no registered class prototype.
    clipPrototype_ = machine_.newObject();
    installMovieClipMethods(machine_, clipPrototype_);
    installClipGeometryMethods(machine_, clipPrototype_);
    installClipDrawingMethods(machine_, clipPrototype_);
    installClipPointerProperties(machine_, clipPrototype_);
    installClipDragMethods(machine_, clipPrototype_);
    installClipTextMethods(machine_, clipPrototype_);
    installClipLoadMethods(machine_, clipPrototype_);
    // The MovieClip constructor does nothing and returns an undefined Value, so clip objects come
    // only from objectOf.
    Function* constructor = machine_.newNative([](Call&) { return Value(); });
    // DontEnum|DontDelete stops scripts from enumerating or deleting MovieClip.prototype.
    constructor->put(machine_.atom("prototype"), clipPrototype_, DontEnum | DontDelete);
    clipPrototype_->put(machine_.atom("constructor"), constructor, DontEnum);
    machine_.realm().global->put(machine_.atom("MovieClip"), constructor, DontEnum);
}

ClipObject* MovieHost::objectOf(Playhead& clip)
{
    // operator[] inserts a null entry on the first lookup, which this method then fills in below.
    auto& entry = clips_[&clip];
    // An entry may be left from a clip that went and whose memory this one reuses.
    if (entry && entry->ownPlayhead().get() == &clip)
        return entry;
    Object* proto = classPrototypeOf(clip);
    // The object holds a shared_ptr to the clip from shared_from_this, so the clip must already be
    // owned by a shared_ptr.
    auto* object = machine_.heap().make<ClipObject>(proto ? proto : clipPrototype_, *this, clip.shared_from_this());
    // Timeline variables resolve through the clip object first, then the global scope.
    object->scope = machine_.heap().make<Scope>(globalScope_, object, Scope::Kind::Timeline);
    entry = object;
    return object;
}

Object* MovieHost::displayObjectOf(Playhead& clip)
{
    // Before version 6 a button has no object; the recursion climbs to the nearest non-button
    // ancestor. It gives null if it runs out of parents.
    if (!isButton(clip))
        return objectOf(clip);
    if (machine_.version() >= 6)
        return buttons_.objectOf(*this, clip);
    const auto parent = clip.parent();
    return parent ? displayObjectOf(*parent) : nullptr;
}

bool MovieHost::isButton(const Playhead& clip) const
{
    // Character id 0 counts as no character, so such a clip is never a button.
    const Character* character = clip.characterId() ? movie().character(clip.characterId()) : nullptr;
    return character && std::holds_alternative<ButtonDefinition>(*character);
}

bool MovieHost::namesShape(const Playhead& clip, std::string_view name) const
{
    for (const auto& [depth, instance] : clip.displayList()) {
        // Entries holding a sprite are clips, which child() finds, and unnamed entries can't
        // match, so both are skipped.
        if (instance.sprite || instance.name.empty())
            continue;
        const bool same = machine_.caseSensitive() ? instance.name == name : sameAsciiText(instance.name, name);
        const Character* character = movie().character(instance.characterId);
        // Edit text is excluded because text fields are found separately, through textFields_.
        if (same && character && !std::holds_alternative<EditTextDefinition>(*character))
            return true;
    }
    return false;
}

PointerSettings MovieHost::pointerSettings(const Playhead& clip)
{
    // isButton has already checked that the character is a ButtonDefinition, so `button` is
    // non-null below.
    if (isButton(clip)) {
        const auto* button = std::get_if<ButtonDefinition>(movie().character(clip.characterId()));
        if (machine_.version() < 6)
            return {.trackAsMenu = button->trackAsMenu};
        // Without an object of its own a button has only what Button.prototype gives it.
        ButtonObject* object = buttons_.find(clip);
        PointerSettings settings = readPointerSettings(*this, object ? object : buttons_.prototype());
        // The menu flag holds when either the definition or the script turns it on.
        settings.trackAsMenu = settings.trackAsMenu || button->trackAsMenu;
        return settings;
    }
    const auto found = clips_.find(&clip);
    // An entry left by a gone clip whose memory was reused counts as unknown.
    const bool known = found != clips_.end() && found->second->ownPlayhead().get() == &clip;
    // Without an object of its own a clip has only what MovieClip.prototype gives it.
    return readPointerSettings(*this, known ? found->second : clipPrototype_);
}

std::shared_ptr<Playhead> MovieHost::clipOf(Object* object)
{
    // Button objects and clip objects each give their playhead; any other kind, or null, gives
    // null.
    if (object && object->kind() == ObjectKind::Button)
        return static_cast<ButtonObject*>(object)->playhead();
    if (!object || object->kind() != ObjectKind::Clip)
        return nullptr;
    return static_cast<ClipObject*>(object)->playhead();
}

std::shared_ptr<Playhead> MovieHost::clipOf(const Value& value)
{
    return clipOf(value.asObject());
}

std::string MovieHost::pathOf(const Playhead& clip, bool slashSyntax) const
{
    std::vector<std::string> names;
    // `current` keeps each parent alive while `at` points into it, so the raw pointer stays valid
    // as the walk climbs.
    std::shared_ptr<const Playhead> current = clip.weak_from_this().lock();
    const Playhead* at = &clip;
    // The walk collects names from the clip upward and stops at the root, which has no parent;
    // `at` then is the root.
    for (; auto parent = at->parent(); at = current.get()) {
        names.push_back(at->name());
        current = std::move(parent);
    }
    // Level 0 is "/" in slash syntax; the other levels keep their names.
    const int level = std::max(levelOf(*at), 0);
    // Example: clip b inside a on level 0 gives names [b, a]. Read in reverse that is
    // "_level0.a.b", or "/a/b" in slash syntax. On level 2 slash syntax gives "_level2/a/b". The
    // root of level 0 alone is "/".
    std::string path = slashSyntax && level == 0 ? "" : "_level" + std::to_string(level);
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += (slashSyntax ? "/" : ".") + *name;
    return slashSyntax && path.empty() ? "/" : path;
}

ClipObject* MovieHost::findByPath(std::string_view path)
{
    // The root is held weakly, so this gives null once the player has let it go.
    const auto root = root_.lock();
    const auto found = root ? walk(root, path) : nullptr;
    return found ? objectOf(*found) : nullptr;
}

std::shared_ptr<Playhead> MovieHost::walk(std::shared_ptr<Playhead> current, std::string_view path)
{
    const auto steps = parseTargetPath(path);
    // A path that fails to parse names nothing.
    if (!steps)
        return nullptr;
    for (const PathStep& step : *steps) {
        // Any step that ends on no clip, such as _parent of a root, makes the whole path null.
        if (!current)
            return nullptr;
        switch (step.kind) {
        // Root steps go through rootFor, so a clip that locks root becomes _root for the clips in
        // it.
        case PathStep::Kind::Root: current = rootFor(current); break;
        case PathStep::Kind::Parent: current = current->parent(); break;
        case PathStep::Kind::Name: current = stepInto(current, step.name); break;
        }
    }
    return current;
}

std::shared_ptr<Playhead> MovieHost::stepInto(const std::shared_ptr<Playhead>& clip, std::string_view name)
{
    // The order matters: level names are tried first, then _root and _parent, then children, shape
    // names and last variables. A child called "_parent" can't be reached by that name.
    if (const int level = levelNumber(name); level >= 0)
        return levelRoot(level);
    if (sameAsciiText(name, "_root"))
        return rootFor(clip);
    if (sameAsciiText(name, "_parent"))
        return clip->parent();
    if (auto child = clip->child(std::string(name), machine_.caseSensitive()))
        return child;
    // A shape's name resolves to the clip that shows it.
    if (namesShape(*clip, name))
        return clip;
    // A variable holding a clip, as in `var c = _root.clip; tellTarget("c") ...`. Only a
    // clip still there: one removed would look itself up by path again, endlessly.
    const Object* held = machine_.get(objectOf(*clip), machine_.atom(name)).asObject();
    return held && held->kind() == ObjectKind::Clip ? static_cast<const ClipObject*>(held)->current() : nullptr;
}

ClipObject* MovieHost::createEmptyClip(Playhead& parent, const std::string& name, int depth)
{
    // placeEmptyClip gives null when nothing was placed, and this passes the null on.
    const auto clip = parent.placeEmptyClip(context_, depth, name);
    if (!clip)
        return nullptr;
    // A new empty clip hears onConstruct at once; what it throws stops there.
    ClipObject* object = objectOf(*clip);
    // onConstruct runs only after the object exists, so the handler can already see the clip.
    callHandler(object, "onConstruct");
    return object;
}

ClipObject* MovieHost::duplicateClip(Playhead& clip, const std::string& name, int depth)
{
    const auto parent = clip.parent();
    const Instance* original = parent ? parent->instanceOf(clip) : nullptr;
    // A clip with no parent, or one not on its parent's list, can't be copied, and neither can a
    // copy whose depth is past the script range.
    if (!original || depth - kScriptDepthOrigin > kMaxScriptDepth)
        return nullptr;
    // Read before placing: the copy may take the original's place in the list.
    const std::uint16_t characterId = original->characterId;
    const ClipLook look = ClipLook::of(*original, clip);
    // The drawing is copied by value, so the two clips draw on their own from here on.
    const std::optional<Drawing> drawing = clip.drawing() ? std::optional<Drawing>(*clip.drawing()) : std::nullopt;
    // The copy has the original's onClipEvent handlers too.
    const auto made = parent->placeClip(context_, depth, characterId, clip.timeline(), name, clip.clipActions());
    Instance* placed = made ? parent->instanceOf(*made) : nullptr;
    if (!placed)
        return nullptr;
    look.applyTo(*placed, *made);
    // The copy is marked as made by a script.
    placed->scripted = true;
    if (drawing)
        made->ownDrawing() = *drawing;
    return objectOf(*made);
}

ClipObject* MovieHost::attachClip(Playhead& parent, std::string_view symbol, const std::string& name, int depth,
                                  Object* init)
{
    // A loaded movie's clips attach from its own library, which has loaded whole.
    const Movie& library = parent.movie(context_);
    // Example: when the root has reached its fifth frame (index 4), framesReached gives 5, so only
    // symbols exported within those 5 frames can be attached. A loaded movie uses all of its
    // frames.
    const int loaded = parent.loadedMovie() ? library.timeline().frameCount : framesReached();
    const auto id = library.exportedCharacter(symbol, loaded);
    // Only sprite symbols attach; a symbol for any other character gives null.
    const auto* sprite = id ? std::get_if<SpriteDefinition>(library.character(*id)) : nullptr;
    const auto clip = sprite ? parent.placeClip(context_, depth, *id, sprite->timeline, name) : nullptr;
    if (!clip)
        return nullptr;
    ClipObject* object = objectOf(*clip);
    // Init properties are set before the constructor runs, so the constructor can read them; the
    // Load event is queued after both.
    if (init)
        applyInitObject(machine_, object, init);
    if (Object* constructor = classOf(*clip))
        runConstructor(object, constructor);
    clip->queueClipEvent(context_, ClipEvent::Load);
    return object;
}

std::optional<std::uint16_t> MovieHost::exportedCharacter(std::string_view symbol)
{
    return movie().exportedCharacter(symbol, framesReached());
}

int MovieHost::framesReached()
{
    // The file counts as loaded as far as the main timeline has come.
    if (const auto root = root_.lock())
        framesReached_ = std::max(framesReached_, root->currentFrame() + 1);
    return framesReached_;
}

Object* MovieHost::classOf(const Playhead& clip)
{
    if (!clip.characterId())
        return nullptr;
    // When a character has several export names, the first with a registered class wins.
    for (const std::string_view name : clip.movie(context_).exportNames(clip.characterId()))
        if (Object* found = registeredClass(machine_, machine_.atom(name)))
            return found;
    return nullptr;
}

void MovieHost::broadcastMouse(RunContext&, std::string_view message)
{
    mouse_.broadcast(machine_, message);
}

void MovieHost::fieldPlaced(RunContext&, Playhead& parent, const std::shared_ptr<EditText>& field)
{
    textFields_.placed(parent, field);
}

void MovieHost::adoptClass(RunContext&, Playhead& clip)
{
    // The class may have been registered since the clip's object was made.
    if (Object* prototype = classPrototypeOf(clip))
        objectOf(clip)->setProto(prototype);
}

Object* MovieHost::classPrototypeOf(const Playhead& clip)
{
    Object* constructor = classOf(clip);
    // A constructor whose prototype property isn't an object gives null, and callers then keep
    // MovieClip.prototype.
    return constructor ? machine_.get(constructor, "prototype").asObject() : nullptr;
}

void MovieHost::constructClip(RunContext&, Playhead& clip)
{
    if (Object* constructor = classOf(clip))
        runConstructor(objectOf(clip), constructor);
}

void MovieHost::runConstructor(ClipObject* object, Object* constructor)
{
    // __constructor__ is always set; the plain constructor property only up to version 6.
    object->put(machine_.atom("__constructor__"), constructor, DontEnum);
    if (machine_.version() <= 6)
        object->put(machine_.atom("constructor"), constructor, DontEnum);
    // Pushed so runningTimeline is this clip while the constructor runs; exceptions are caught so
    // the pop always follows.
    running_.push_back(object);
    try {
        machine_.call(constructor, object, {});
    } catch (const Thrown&) {
    } catch (const Abort&) {
    }
    running_.pop_back();
}

void MovieHost::removeClip(Playhead& clip)
{
    const auto parent = clip.parent();
    if (!parent)
        return;
    for (const auto& [depth, instance] : parent->displayList()) {
        if (instance.sprite.get() == &clip) {
            // Only clips at script depths, from kScriptDepthOrigin up to kMaxRemovableDepth above
            // it, are removed. Clips placed by the timeline stay, and the loop stops at the first
            // match either way.
            if (depth >= kScriptDepthOrigin && depth - kScriptDepthOrigin <= kMaxRemovableDepth) {
                // Any selection inside the clip is dropped before the clip's unload.
                selection_.forgetInside(*this, clip);
                parent->removeWithUnload(context_, depth);
            }
            return;
        }
    }
}

void MovieHost::beginFrame()
{
    // framesReached is refreshed before scripts run, so attachClip and exportedCharacter see the
    // current frame.
    framesReached();
    machine_.resetActionBudget(actionBudget_);
}

void MovieHost::callHandler(ClipObject* clip, std::string_view name)
{
    running_.push_back(clip);
    try {
        // The lookup is inside the try because machine_.get can run code that throws. A value that
        // isn't a function is ignored.
        const Value handler = machine_.get(clip, name);
        if (handler.isObject() && handler.asObject()->kind() == ObjectKind::Function)
            machine_.call(handler, clip, {});
    } catch (const Thrown& thrown) {
        // Uncaught clip-handler errors are reported, while Abort is swallowed. callButtonHandler
        // swallows both and doesn't touch running_.
        machine_.reportUncaught(thrown.value);
    } catch (const Abort&) {
    }
    running_.pop_back();
}

void MovieHost::callButtonHandler(ButtonObject* button, std::string_view name)
{
    try {
        const Value handler = machine_.get(button, name);
        if (handler.isObject() && handler.asObject()->kind() == ObjectKind::Function)
            machine_.call(handler, button, {});
    } catch (const Thrown&) {
    } catch (const Abort&) {
    }
}

bool MovieHost::afterFrame()
{
    // Selection cleanup comes first so later steps don't act on a hidden or removed field.
    selection_.forgetHidden(*this);
    selection_.showPending(*this);
    machine_.runTimers(context_.nowMs);
    sounds_.finishEnded(machine_, context_.nowMs);
    runQueuedScripts(context_);
    const bool fieldsChanged = textFields_.showVariables();
    completeLoads();
    if (machine_.wantsCollection())
        collectNow();
    // Any action used counts as scripts having run. Example: a budget of 100000 with 3 actions run
    // leaves 99997, which is below the budget, so this returns true.
    return fieldsChanged || machine_.actionsLeft() < actionBudget_;
}

void MovieHost::collectNow()
{
    // Objects of clips that went are dropped from the table; scripts may still hold them.
    std::erase_if(clips_, [](const auto& entry) { return !entry.second->alive(); });
    buttons_.prune();
    // The callback marks every object the host holds outside the heap; an object reached only
    // through the host and not marked here would be freed.
    machine_.collect([this](Tracer& tracer) {
        buttons_.trace(tracer);
        tracer.mark(clipPrototype_);
        tracer.mark(mouse_.object());
        tracer.mark(keys_.object());
        selection_.trace(tracer);
        sounds_.trace(tracer);
        sharedObjects_.trace(tracer);
        tracer.mark(globalScope_);
        textFields_.trace(tracer);
        for (const auto& [clip, object] : clips_)
            tracer.mark(object);
        for (const ClipObject* object : running_)
            tracer.mark(object);
        loads_.trace(tracer);
    });
}

void MovieHost::runActions(RunContext&, Playhead& timeline, std::span<const std::uint8_t> code)
{
    ClipObject* object = objectOf(timeline);
    running_.push_back(object);
    // A loaded movie's code runs as the version it was made for.
    const auto& loaded = timeline.loadedMovie();
    // Code of a timeline inside a loaded movie runs with that movie's version; otherwise 0 is
    // passed.
    machine_.runActions(code, object, object->scope, loaded ? loaded->version() : 0);
    running_.pop_back();
}

bool MovieHost::hasHandler(const Playhead& clip, std::string_view name)
{
    const auto found = clips_.find(&clip);
    if (found == clips_.end() || found->second->ownPlayhead().get() != &clip)
        return false;
    // Only an own data property that holds a function counts; functions inherited from a prototype
    // or behind accessors don't.
    const Property* own = found->second->findOwn(machine_.atom(name), machine_.caseSensitive());
    const Object* handler = own && !own->isAccessor() ? own->value.asObject() : nullptr;
    return handler && handler->kind() == ObjectKind::Function;
}

void MovieHost::runClipHandler(RunContext&, Playhead& timeline, std::string_view name)
{
    // Button objects come first. Clip objects are only found when scripts have already made one,
    // so this never creates objects.
    if (ButtonObject* button = buttons_.find(timeline)) {
        callButtonHandler(button, name);
        return;
    }
    // Only a clip a script has seen can have a handler.
    const auto found = clips_.find(&timeline);
    if (found != clips_.end() && found->second->ownPlayhead().get() == &timeline)
        callHandler(found->second, name);
}

ClipObject* MovieHost::runningTimeline()
{
    // The innermost running timeline is on top; between scripts the root's object is used, made if
    // needed.
    if (!running_.empty())
        return running_.back();
    const auto root = root_.lock();
    return root ? objectOf(*root) : nullptr;
}

void MovieHost::trace(std::string_view line)
{
    if (context_.trace)
        context_.trace(line);
}

double MovieHost::now() const
{
    return context_.nowMs;
}

Object* MovieHost::resolveTarget(Object* from, std::string_view path)
{
    // A non-null `from` that isn't a clip or button gives null; only a null `from` starts at the
    // root.
    auto start = from ? clipOf(from) : root_.lock();
    if (!start)
        return nullptr;
    if (const auto found = walk(start, path))
        return objectOf(*found);
    // A text field is a target too, named last.
    const std::size_t split = path.find_last_of("./:");
    const auto parent =
        split == std::string_view::npos ? start : walk(start, path.substr(0, std::max<std::size_t>(split, 1)));
    const std::string_view name = split == std::string_view::npos ? path : path.substr(split + 1);
    return parent ? textFields_.child(*parent, name, machine_.caseSensitive()) : nullptr;
}

std::string MovieHost::targetPath(Object* clip, bool slashSyntax)
{
    if (const TextFieldObject* field = asTextField(clip))
        return textFields_.pathOf(*field, slashSyntax);
    const auto found = clipOf(clip);
    // Objects that are neither text fields nor clips give an empty string.
    return found ? pathOf(*found, slashSyntax) : std::string();
}

void MovieHost::callFrame(Object* clip, std::string_view frame)
{
    // "target:frame" calls another clip's frame; the frame is a number (1-based, wrapping
    // as 32 bits) or a label. The actions run now, on that clip, and nothing moves.
    if (const std::size_t colon = frame.rfind(':'); colon != std::string_view::npos) {
        // Example: "_root.a:3" resolves "_root.a", then the frame part "3" gives index 2. rfind
        // means only the last colon splits.
        clip = resolveTarget(clip, frame.substr(0, colon));
        frame = frame.substr(colon + 1);
    }
    const auto found = clipOf(clip);
    if (!found || frame.empty())
        return;
    const double number = stringToNumber(frame, machine_.version());
    // Text that isn't a finite number is looked up as a label.
    const auto index = std::isfinite(number) ? std::optional<int>(toInt32(number) - 1)
                                             : found->timeline().findLabel(std::string(frame));
    const Frame* commands = index ? found->timeline().frame(*index) : nullptr;
    // frameCallDepth_ stops frames that call one another from nesting without end; past
    // kMaxCallDepth the call does nothing.
    if (!commands || frameCallDepth_ >= Machine::kMaxCallDepth)
        return;
    ++frameCallDepth_;
    for (const auto& bytecode : commands->scripts)
        runActions(context_, *found, bytecode);
    --frameCallDepth_;
}

Object* MovieHost::parentOf(Object* clip)
{
    const auto found = clipOf(clip);
    const auto parent = found ? found->parent() : nullptr;
    return parent ? objectOf(*parent) : nullptr;
}

bool MovieHost::clipRemoved(Object* clip)
{
    // True only for a clip object whose clip has gone; any other object, and null, gives false.
    return clip && clip->kind() == ObjectKind::Clip && !static_cast<ClipObject*>(clip)->current();
}

Object* MovieHost::clipNow(Object* clip)
{
    const auto found = clipOf(clip);
    // Returns the object the clip has now, which may differ from `clip` if the table was
    // refreshed.
    return found ? objectOf(*found) : nullptr;
}

Object* MovieHost::rootOf(Object* clip)
{
    // A null clip means the main root; a clip that locks root stops the climb in rootFor.
    const auto found = clip ? clipOf(clip) : root_.lock();
    return found ? objectOf(*rootFor(found)) : nullptr;
}

void MovieHost::timelineAction(Object* clip, TimelineAction action)
{
    const auto found = clipOf(clip);
    // StopSounds needs no clip, so it is handled before the clip check.
    if (action == TimelineAction::StopSounds) {
        context_.stopSoundsRequested = true;
        sounds_.stoppedChannel(std::nullopt);
        return;
    }
    if (!found)
        return;
    switch (action) {
    case TimelineAction::Play: found->setPlaying(true); break;
    case TimelineAction::Stop: found->setPlaying(false); break;
    case TimelineAction::NextFrame:
    case TimelineAction::PreviousFrame: {
        const int step = action == TimelineAction::NextFrame ? 1 : -1;
        const int last = std::max(0, found->frameCount() - 1);
        // Example: with 10 frames, NextFrame on index 9 clamps to 9, so it stays. With 0 frames
        // `last` is 0. Either way the clip stops afterwards.
        found->gotoFrame(context_, std::clamp(found->currentFrame() + step, 0, last), true);
        found->setPlaying(false);
        break;
    }
    // The picture's quality is the renderer's own; scripts only read back what they set.
    case TimelineAction::ToggleQuality: settings_.toggleQuality(); break;
    // Already returned above; listed so the switch names every action.
    case TimelineAction::StopSounds: break;
    }
}

bool MovieHost::gotoFrame(Object* clip, int frame, bool play)
{
    const auto found = clipOf(clip);
    if (!found)
        return false;
    // Before the first frame is nowhere; past the last is the last, shown without its scripts.
    if (frame < 0)
        return true;
    const int last = std::max(0, found->frameCount() - 1);
    // `frame` is 0-based. Example: with 5 frames, frame 7 shows index 4 with false as the last
    // argument, while frame 3 passes true.
    found->gotoFrame(context_, std::min(frame, last), frame <= last);
    found->setPlaying(play);
    return true;
}

bool MovieHost::gotoLabel(Object* clip, std::string_view label, bool play)
{
    const auto found = clipOf(clip);
    if (!found)
        return false;
    const auto frame = found->timeline().findLabel(std::string(label));
    if (!frame)
        return false;
    // An unknown label returns false and leaves the clip as it was.
    found->gotoFrame(context_, *frame, true);
    found->setPlaying(play);
    return true;
}

int MovieHost::labelFrame(Object* clip, std::string_view label)
{
    const auto found = clipOf(clip);
    const auto frame = found ? found->timeline().findLabel(std::string(label)) : std::nullopt;
    // -1 stands for a missing clip or label.
    return frame ? *frame : -1;
}

int MovieHost::framesLoaded(Object* clip)
{
    const auto found = clipOf(clip);
    // The full frame count is returned, so framesLoaded and totalFrames always agree.
    return found ? found->frameCount() : 0;
}

int MovieHost::totalFrames(Object* clip)
{
    return framesLoaded(clip);
}

Value MovieHost::getProperty(Object* clip, int index)
{
    const auto found = clipOf(clip);
    const auto property = displayPropertyByIndex(index);
    // A non-clip object or an unknown index gives an undefined Value.
    return found && property ? getDisplayProperty(*this, *found, *property) : Value();
}

void MovieHost::setProperty(Object* clip, int index, const Value& value)
{
    const auto found = clipOf(clip);
    const auto property = displayPropertyByIndex(index);
    if (found && property)
        setDisplayProperty(*this, *found, *property, value);
}

void MovieHost::cloneSprite(Object* clip, std::string_view name, int depth)
{
    // Clips are tried first; only an object that isn't a clip is tried as a text field.
    if (const auto found = clipOf(clip))
        duplicateClip(*found, std::string(name), depth);
    else if (TextFieldObject* field = asTextField(Value(clip)))
        textFields_.duplicate(*field, std::string(name), depth);
}

void MovieHost::startDrag(Object* clip, bool lockCenter, const double* bounds)
{
    const auto found = clipOf(clip);
    if (!found)
        return;
    std::optional<DragBounds> box;
    if (bounds)
        box = DragBounds{bounds[0] * 20, bounds[1] * 20, bounds[2] * 20, bounds[3] * 20};
    context_.drag.start(context_, *found, lockCenter, box);
}

void MovieHost::stopDrag()
{
    context_.drag.stop(context_);
}

void MovieHost::removeSprite(Object* clip)
{
    // Both checks run; the text field check doesn't return early.
    if (TextFieldObject* field = asTextField(clip))
        textFields_.remove(*field);
    if (const auto found = clipOf(clip))
        removeClip(*found);
}

}
