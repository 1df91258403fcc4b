#include "movie/display/Playhead.h"

#include <algorithm>
#include <atomic>

#include "movie/display/EditText.h"

namespace movie {

namespace {

// Clips are named when made; the depth is only a last resort.
std::string nameOf(int depth, const Instance& instance)
{
    return instance.name.empty() ? "instance" + std::to_string(depth) : instance.name;
}

}

const char* clipHandlerName(std::uint32_t event)
{
    static constexpr std::pair<std::uint32_t, const char*> kHandlers[] = {
        {ClipEvent::Load, "onLoad"},           {ClipEvent::EnterFrame, "onEnterFrame"},
        {ClipEvent::Unload, "onUnload"},       {ClipEvent::MouseMove, "onMouseMove"},
        {ClipEvent::MouseDown, "onMouseDown"}, {ClipEvent::MouseUp, "onMouseUp"},
        {ClipEvent::Press, "onPress"},         {ClipEvent::Release, "onRelease"},
        {ClipEvent::ReleaseOutside, "onReleaseOutside"},
        {ClipEvent::RollOver, "onRollOver"},   {ClipEvent::RollOut, "onRollOut"},
        {ClipEvent::DragOver, "onDragOver"},   {ClipEvent::DragOut, "onDragOut"},
        {ClipEvent::Data, "onData"},
    };
    for (const auto& [known, name] : kHandlers)
        if (known == event)
            return name;
    return nullptr;
}

InstanceToken& InstanceToken::operator=(InstanceToken&& other) noexcept
{
    if (this != &other) {
        if (counter_)
            --*counter_;
        counter_ = std::exchange(other.counter_, nullptr);
    }
    return *this;
}

InstanceToken::~InstanceToken()
{
    if (counter_)
        --*counter_;
}

SpriteRef& SpriteRef::operator=(SpriteRef&& other) noexcept
{
    if (this != &other) {
        release();
        sprite_ = std::move(other.sprite_);
    }
    return *this;
}

SpriteRef& SpriteRef::operator=(std::shared_ptr<Playhead> sprite)
{
    release();
    sprite_ = std::move(sprite);
    return *this;
}

void SpriteRef::release()
{
    if (sprite_)
        sprite_->leaveStage();
    sprite_.reset();
}

std::uint64_t Playhead::nextSerial()
{
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

const Timeline& emptyTimeline()
{
    static const Timeline timeline{1, {}, {}, {}};
    return timeline;
}

void Playhead::adopt(RunContext& context, Playhead& sprite, std::uint16_t characterId) const
{
    // A character another movie lent shows that movie's characters inside it.
    const ImportedCharacter* lent = movie(context).lentCharacter(characterId);
    const Movie& home = lent ? *lent->movie : movie(context);
    const std::uint16_t id = lent ? lent->id : characterId;
    sprite.setCharacterId(id);
    sprite.setLoadedMovie(lent ? lent->movie : movie_);
    sprite.setScalingGrid(home.scalingGrid(id));
}

std::shared_ptr<Playhead> Playhead::placeClip(RunContext& context, int depth, std::uint16_t characterId,
                                              const Timeline& timeline, const std::string& name,
                                              std::span<const ClipAction> clipActions)
{
    auto sprite = addClip(context, depth, characterId, timeline, name);
    if (!sprite)
        return nullptr;
    if (!clipActions.empty()) {
        sprite->setClipActions(clipActions);
        sprite->startClipEvents(context);
    }
    sprite->gotoFrame(context, 0, true);
    return sprite;
}

std::shared_ptr<Playhead> Playhead::placeEmptyClip(RunContext& context, int depth, const std::string& name)
{
    return addClip(context, depth, 0, emptyTimeline(), name);
}

std::shared_ptr<Playhead> Playhead::addClip(RunContext& context, int depth, std::uint16_t characterId,
                                            const Timeline& timeline, const std::string& name)
{
    if (context.liveInstances >= kMaxInstances || nesting_ + 1 >= kMaxNesting)
        return nullptr;
    Instance instance;
    instance.characterId = characterId;
    instance.placedFrame = currentFrame();
    instance.name = name;
    instance.dynamic = true;
    instance.token = InstanceToken(context.liveInstances);
    instance.sprite = std::make_shared<Playhead>(timeline, nesting_ + 1, weak_from_this());
    adopt(context, *instance.sprite, characterId);
    auto sprite = instance.sprite.shared();
    displayList_.insert_or_assign(depth, std::move(instance));
    return sprite;
}

void Playhead::showState(RunContext& context, const Timeline& state)
{
    if (timeline_ == &state)
        return;
    timeline_ = &state;
    displayList_.clear();
    current_ = -1;
    gotoFrame(context, 0, true);
}

Instance Playhead::scriptPlaced(RunContext& context, const std::string& name) const
{
    Instance instance;
    instance.placedFrame = currentFrame();
    instance.name = name;
    instance.dynamic = true;
    instance.token = InstanceToken(context.liveInstances);
    return instance;
}

std::shared_ptr<EditText> Playhead::placeField(RunContext& context, int depth, const std::string& name,
                                               const Rect& bounds)
{
    if (context.liveInstances >= kMaxInstances)
        return nullptr;
    Instance instance = scriptPlaced(context, name);
    instance.field = std::make_shared<EditText>(bounds);
    auto field = instance.field;
    displayList_.insert_or_assign(depth, std::move(instance));
    return field;
}

bool Playhead::placeBitmap(RunContext& context, int depth, std::shared_ptr<const Shape> bitmap)
{
    if (context.liveInstances >= kMaxInstances)
        return false;
    Instance instance = scriptPlaced(context, {});
    instance.bitmap = std::move(bitmap);
    displayList_.insert_or_assign(depth, std::move(instance));
    return true;
}

void Playhead::swapDepths(int from, int to)
{
    auto first = displayList_.extract(from);
    auto second = displayList_.extract(to);
    for (auto* moved : {&first, &second}) {
        if (!*moved)
            continue;
        moved->key() = moved == &first ? to : from;
        moved->mapped().dynamic = true;
        moved->mapped().scripted = true;
        displayList_.insert(std::move(*moved));
    }
}

Instance* Playhead::instanceAt(int depth)
{
    const auto found = displayList_.find(depth);
    return found == displayList_.end() ? nullptr : &found->second;
}

void Playhead::gotoFrame(RunContext& context, int frame, bool runActions)
{
    frame = std::clamp(frame, 0, std::max(0, timeline_->frameCount - 1));
    if (frame == current_)
        return;
    if (frame < current_) {
        if (runActions)
            queueScripts(context, frame);
        rebuildTo(context, frame, runActions);
    } else {
        // Clips placed by the frames a goto passes over start first, then the frame's own
        // scripts run before those of the clips it places.
        const auto before = spritesShown();
        for (int f = current_ + 1; f < frame; ++f)
            applyFrame(context, f, false);
        if (runActions) {
            startNewSprites(context, before);
            queueInitScripts(context, frame);
        }
        applyFrame(context, frame, runActions);
        current_ = frame;
    }
    if (runActions)
        queueSounds(context, frame);
}

void Playhead::queueSounds(RunContext& context, int frame)
{
    // The player's sounds are the main movie's; a loaded movie's ids name other characters.
    const Frame* commands = timeline_->frame(frame);
    if (!commands || movie_)
        return;
    for (const auto& sound : commands->sounds) {
        if (context.startedSounds.size() >= kMaxQueuedSounds)
            return;
        context.startedSounds.push_back({sound, weak_from_this()});
    }
}

bool Playhead::step(RunContext& context)
{
    std::vector<std::shared_ptr<Playhead>> clips;
    collectTree(clips);
    std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) { return a->serial_ > b->serial_; });
    bool changed = false;
    // A clip that an older timeline's frame removes this tick misses its own.
    for (const auto& clip : clips)
        if (clip->active())
            changed |= clip->advance(context);
    return changed;
}

void Playhead::collectTree(std::vector<std::shared_ptr<Playhead>>& clips)
{
    clips.push_back(shared_from_this());
    for (auto& [depth, instance] : displayList_)
        if (instance.sprite)
            instance.sprite->collectTree(clips);
}

bool Playhead::advance(RunContext& context)
{
    dropLeaving();
    queueClipEvent(context, ClipEvent::EnterFrame);
    if (current_ < 0) {
        gotoFrame(context, 0, true);
        return true;
    }
    if (!playing_ || timeline_->frameCount <= 1)
        return false;
    const bool atEnd = current_ + 1 >= timeline_->frameCount;
    if (atEnd && !timeline_->loops) {
        playing_ = false;
        return false;
    }
    gotoFrame(context, atEnd ? 0 : current_ + 1, true);
    return true;
}

void Playhead::applyFrame(RunContext& context, int frame, bool runActions)
{
    const Frame* commands = timeline_->frame(frame);
    if (!commands)
        return;
    // With actions, each script is queued where the file puts it among the display commands,
    // so that it runs before or after the scripts of the clips placed around it.
    std::size_t script = 0;
    const auto queueUpTo = [&](std::size_t placed) {
        for (; runActions && script < commands->scripts.size(); ++script) {
            if (script < commands->scriptsAfter.size() && commands->scriptsAfter[script] > placed)
                return;
            queueScripts(context, frame, static_cast<int>(script));
        }
    };
    for (std::size_t i = 0; i < commands->commands.size() && context.workLeft > 0; ++i) {
        queueUpTo(i);
        --context.workLeft;
        const DisplayCommand& command = commands->commands[i];
        // A removal the file puts after a script of the frame unloads after that script.
        if (command.remove)
            removeWithUnload(context, command.depth, script > 0);
        else
            place(context, command, frame, runActions);
    }
    queueUpTo(commands->commands.size());
}

void Playhead::place(RunContext& context, const DisplayCommand& command, int frame, bool runActions)
{
    auto existing = displayList_.find(command.depth);
    const bool replaces = command.move && existing != displayList_.end();
    if (!replaces) {
        if (!command.characterId)
            return;
        if (existing != displayList_.end()) {
            placeAtTaken(context, command, existing->second);
            return;
        }
        if (context.liveInstances >= kMaxInstances)
            return;
        existing = displayList_.try_emplace(command.depth).first;
        existing->second.token = InstanceToken(context.liveInstances);
    }
    Instance& instance = existing->second;
    // Named before it is made: only clips without a name take a number.
    if (command.name)
        instance.name = *command.name;
    if (command.characterId && (!replaces || *command.characterId != instance.characterId)) {
        instance.characterId = *command.characterId;
        instance.placedFrame = frame;
        instance.visible = true;
        instance.scripted = false;
        createSprite(context, instance, runActions, command.clipActions);
    }
    if (command.matrix && !instance.scripted)
        instance.matrix = *command.matrix;
    if (command.colorTransform && !instance.scripted)
        instance.colorTransform = *command.colorTransform;
    if (command.ratio)
        instance.ratio = *command.ratio;
    if (command.clipDepth)
        instance.clipDepth = *command.clipDepth;
    if (command.blendMode)
        instance.blendMode = *command.blendMode;
    if (command.cacheAsBitmap)
        instance.cacheAsBitmap = *command.cacheAsBitmap;
    if (!command.filters.empty())
        instance.filters = command.filters;
}

void Playhead::placeAtTaken(RunContext& context, const DisplayCommand& command, Instance& taken)
{
    // A shape goes under the object already there; a clip, button or field is not made, as the
    // platform's log says. What a script put there is not the timeline's to share.
    const Character* character = movie(context).character(*command.characterId);
    const bool drawnOnly = character && (std::holds_alternative<ShapeDefinition>(*character) ||
                                         std::holds_alternative<MorphShapeDefinition>(*character) ||
                                         std::holds_alternative<TextDefinition>(*character));
    if (!drawnOnly || taken.dynamic) {
        if (context.trace)
            context.trace("Warning: Failed to place object at depth " + std::to_string(command.depth) + ".");
        return;
    }
    if (context.liveInstances >= kMaxInstances)
        return;
    Underlay& under = taken.beneath.emplace_back();
    under.characterId = *command.characterId;
    under.matrix = command.matrix.value_or(Matrix{});
    under.colorTransform = command.colorTransform.value_or(ColorTransform{});
    under.ratio = command.ratio.value_or(0);
    under.token = InstanceToken(context.liveInstances);
}

void Playhead::createSprite(RunContext& context, Instance& instance, bool runActions,
                            std::span<const ClipAction> clipActions)
{
    instance.sprite.reset();
    instance.field.reset();
    const Character* character = movie(context).character(instance.characterId);
    const Timeline* timeline = nullptr;
    if (const auto* sprite = std::get_if<SpriteDefinition>(character))
        timeline = &sprite->timeline;
    else if (const auto* button = std::get_if<ButtonDefinition>(character))
        timeline = &button->state(ButtonState::Up);
    // Text fields are named objects too, and take a number.
    if (const auto* field = character ? std::get_if<EditTextDefinition>(character) : nullptr) {
        instance.field = std::make_shared<EditText>(*field, movie(context));
        nameNew(context, instance);
        if (context.scripts)
            context.scripts->fieldPlaced(context, *this, instance.field);
    }
    if (!timeline || nesting_ + 1 >= kMaxNesting)
        return;
    instance.sprite = std::make_shared<Playhead>(*timeline, nesting_ + 1, weak_from_this());
    adopt(context, *instance.sprite, instance.characterId);
    // Numbered before the clips inside it (a button's state shows some) are made.
    nameNew(context, instance);
    instance.sprite->setClipActions(clipActions);
    if (runActions)
        instance.sprite->startClipEvents(context);
    instance.sprite->gotoFrame(context, 0, runActions);
}

void Playhead::nameNew(RunContext& context, Instance& instance)
{
    if (instance.name.empty())
        instance.name = "instance" + std::to_string(++context.clipsMade);
}

std::unordered_set<const Playhead*> Playhead::spritesShown() const
{
    std::unordered_set<const Playhead*> sprites;
    for (const auto& [depth, instance] : displayList_)
        if (instance.sprite)
            sprites.insert(instance.sprite.get());
    return sprites;
}

void Playhead::startNewSprites(RunContext& context, const std::unordered_set<const Playhead*>& before)
{
    // In the order they were placed.
    std::vector<std::shared_ptr<Playhead>> placed;
    for (auto& [depth, instance] : displayList_)
        if (instance.sprite && !before.contains(instance.sprite.get()))
            placed.push_back(instance.sprite.shared());
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a->serial_ < b->serial_; });
    for (const auto& sprite : placed)
        sprite->startPlaced(context);
}

void Playhead::startPlaced(RunContext& context)
{
    startClipEvents(context);
    queueScripts(context, currentFrame());
    queueSounds(context, currentFrame());
    for (auto& [depth, instance] : displayList_)
        if (instance.sprite)
            instance.sprite->startPlaced(context);
}

void Playhead::rebuildTo(RunContext& context, int frame, bool runActions)
{
    const auto kept = spritesShown();
    std::map<int, Instance> previous;
    previous.swap(displayList_);
    current_ = -1;
    for (int f = 0; f <= frame; ++f)
        applyFrame(context, f, false);
    current_ = frame;
    // Objects that stayed in place since they were put there keep their own timelines.
    for (auto& [depth, instance] : displayList_) {
        const auto old = previous.find(depth);
        if (old == previous.end() || old->second.dynamic || old->second.characterId != instance.characterId ||
            old->second.placedFrame != instance.placedFrame)
            continue;
        instance.sprite = std::move(old->second.sprite);
        instance.visible = old->second.visible;
        instance.opaqueBackground = old->second.opaqueBackground;
        if (old->second.scripted) {
            instance.scripted = true;
            instance.matrix = old->second.matrix;
            instance.colorTransform = old->second.colorTransform;
        }
    }
    // Clips of scripts are not the timeline's to rebuild, unless a script put them among its depths.
    for (auto& [depth, instance] : previous)
        if (instance.dynamic && depth >= kScriptDepthOrigin)
            displayList_.try_emplace(depth, std::move(instance));
    if (!runActions)
        return;
    startNewSprites(context, kept);
}

void Playhead::queueScripts(RunContext& context, int frame, int script)
{
    const Frame* commands = timeline_->frame(frame);
    if (!commands || (commands->scripts.empty() && commands->initScripts.empty()))
        return;
    const int chain = context.runningScripts ? context.chain + 1 : 0;
    if (chain > kMaxActionChain || context.scriptQueue.size() >= kMaxQueuedScripts)
        return;
    context.scriptQueue.push_back({weak_from_this(), frame, chain, 0, nullptr, false, script});
}

void Playhead::queueInitScripts(RunContext& context, int frame)
{
    const Frame* commands = timeline_->frame(frame);
    if (!commands || commands->initScripts.empty() || context.eventsFirst.size() >= kMaxQueuedScripts)
        return;
    const int chain = context.runningScripts ? context.chain + 1 : 0;
    if (chain <= kMaxActionChain)
        context.eventsFirst.push_back({weak_from_this(), frame, chain, 0, nullptr, true});
}

void Playhead::runFrameScripts(RunContext& context, int frame, bool initOnly, int script)
{
    const Frame* commands = timeline_->frame(frame);
    if (!commands || !active())
        return;
    for (const auto& bytecode : commands->initScripts)
        if (context.initScriptsRun.insert(bytecode.data()).second)
            runScript(context, *this, bytecode);
    if (initOnly)
        return;
    if (script >= 0) {
        if (static_cast<std::size_t>(script) < commands->scripts.size())
            runScript(context, *this, commands->scripts[static_cast<std::size_t>(script)]);
        return;
    }
    for (const auto& bytecode : commands->scripts)
        runScript(context, *this, bytecode);
}

void Playhead::queueClipEvent(RunContext& context, std::uint32_t event)
{
    queueClipEvent(context, event, context.scriptQueue);
}

void Playhead::queueClipEvent(RunContext& context, std::uint32_t event, std::deque<QueuedScripts>& queue)
{
    // The clip object may have an onLoad, onEnterFrame or onUnload of its own, or a class to
    // construct it, whatever its PlaceObject says.
    // The pointer's events and data arriving reach a method only of a clip a script has seen.
    const bool seen = event == ClipEvent::MouseMove || event == ClipEvent::MouseDown ||
                      event == ClipEvent::MouseUp || event == ClipEvent::Data;
    const bool handled = event == ClipEvent::Load || event == ClipEvent::EnterFrame || event == ClipEvent::Unload ||
                         event == ClipEvent::Construct || (seen && context.scripts && context.scripts->scriptsKnow(*this)) ||
                         std::any_of(clipActions_.begin(), clipActions_.end(),
                                     [event](const ClipAction& action) { return action.events & event; });
    if (!handled || !context.scripts || queue.size() >= kMaxQueuedScripts)
        return;
    const int chain = context.runningScripts ? context.chain + 1 : 0;
    if (chain > kMaxActionChain)
        return;
    queue.push_back({weak_from_this(), 0, chain, event, shared_from_this()});
}

void Playhead::startClipEvents(RunContext& context)
{
    // Initialize runs at once, before the clips inside exist; construct once the frame is
    // built; load with the frame scripts, before the clip's own.
    if (context.scripts)
        for (const auto& action : clipActions_)
            if (action.events & ClipEvent::Initialize)
                context.scripts->runActions(context, *this, action.bytecode);
    queueClipEvent(context, ClipEvent::Construct, context.eventsFirst);
    queueClipEvent(context, ClipEvent::Load);
}

bool Playhead::active() const
{
    return !upToRoot([](const Playhead& clip) { return clip.removed_ || clip.leaving_; });
}

bool Playhead::onStage() const
{
    return !upToRoot([](const Playhead& clip) { return clip.removed_; });
}

bool Playhead::upToRoot(bool (*test)(const Playhead&)) const
{
    if (test(*this))
        return true;
    for (auto parent = parent_.lock(); parent; parent = parent->parent_.lock())
        if (test(*parent))
            return true;
    return false;
}

void Playhead::queueClipEventTree(RunContext& context, std::uint32_t event)
{
    for (auto it = displayList_.rbegin(); it != displayList_.rend(); ++it)
        if (it->second.sprite)
            it->second.sprite->queueClipEventTree(context, event);
    queueClipEvent(context, event);
}

void Playhead::queueUnload(RunContext& context, std::deque<QueuedScripts>& queue)
{
    for (auto& [depth, instance] : displayList_)
        if (instance.sprite)
            instance.sprite->queueUnload(context, queue);
    queueClipEvent(context, ClipEvent::Unload, queue);
}

void Playhead::removeWithUnload(RunContext& context, int depth, bool afterScripts)
{
    const auto found = displayList_.find(depth);
    if (found == displayList_.end())
        return;
    const auto sprite = found->second.sprite.shared();
    if (sprite) {
        // Its unload handlers still know it by its name.
        sprite->removedName_ = nameOf(depth, found->second);
        sprite->queueUnload(context, afterScripts ? context.scriptQueue : context.eventsFirst);
    }
    // A clip with unload handlers stays below every depth until the next frame, so that
    // scripts still find it meanwhile; the others go at once.
    const int parked = -depth - 1;
    if (sprite && depth >= 0 && !displayList_.contains(parked) && sprite->hasUnloadHandlers(context)) {
        auto node = displayList_.extract(found);
        node.key() = parked;
        node.mapped().leaving = true;
        sprite->leaving_ = true;
        displayList_.insert(std::move(node));
        return;
    }
    displayList_.erase(found);
}

bool Playhead::hasUnloadHandlers(RunContext& context) const
{
    const bool own = std::any_of(clipActions_.begin(), clipActions_.end(),
                                 [](const ClipAction& action) { return action.events & ClipEvent::Unload; });
    if (own || (context.scripts && context.scripts->hasHandler(*this, "onUnload")))
        return true;
    return std::any_of(displayList_.begin(), displayList_.end(), [&context](const auto& entry) {
        return entry.second.sprite && entry.second.sprite->hasUnloadHandlers(context);
    });
}

void Playhead::dropLeaving()
{
    std::erase_if(displayList_, [](const auto& entry) { return entry.second.leaving; });
}

void Playhead::runClipEvent(RunContext& context, std::uint32_t event)
{
    // A clip removed since its enterFrame or load was queued misses it, as do those inside it.
    if ((event == ClipEvent::EnterFrame || event == ClipEvent::Load) && !active())
        return;
    if (event == ClipEvent::Unload) {
        unloading_ = true;
        runClipHandlers(context, event);
        unloading_ = false;
        return;
    }
    runClipHandlers(context, event);
}

void Playhead::runClipHandlers(RunContext& context, std::uint32_t event)
{
    if (event == ClipEvent::Construct && context.scripts)
        context.scripts->adoptClass(context, *this);
    for (const auto& action : clipActions_)
        if (action.events & event)
            runScript(context, *this, action.bytecode);
    if (!context.scripts)
        return;
    if (event == ClipEvent::Construct) {
        context.scripts->constructClip(context, *this);
        return;
    }
    if (const char* handler = clipHandlerName(event))
        context.scripts->runClipHandler(context, *this, handler);
}

Instance* Playhead::instanceOf(const Playhead& child)
{
    // Scripts ask this for every property of a clip: try where the child was last found.
    if (const auto hinted = displayList_.find(child.depthHint_);
        hinted != displayList_.end() && hinted->second.sprite.get() == &child)
        return &hinted->second;
    for (auto& [depth, instance] : displayList_) {
        if (instance.sprite.get() == &child) {
            child.depthHint_ = depth;
            return &instance;
        }
    }
    return nullptr;
}

std::shared_ptr<Playhead> Playhead::child(const std::string& name, bool caseSensitive) const
{
    const std::string wanted = caseSensitive ? name : lowerCase(name);
    for (auto& [depth, instance] : displayList_) {
        if (!instance.sprite)
            continue;
        const std::string own = nameOf(depth, instance);
        if ((caseSensitive ? own : lowerCase(own)) == wanted)
            return instance.sprite.shared();
    }
    return nullptr;
}

Drawing& Playhead::ownDrawing()
{
    if (!drawing_)
        drawing_ = std::make_unique<Drawing>();
    return *drawing_;
}

std::shared_ptr<Playhead> Playhead::mask() const
{
    auto mask = mask_.lock();
    return mask && mask->onStage() ? mask : nullptr;
}

void Playhead::setMask(const std::shared_ptr<Playhead>& mask)
{
    if (auto old = mask_.lock())
        --old->masking_;
    mask_ = mask;
    if (mask)
        ++mask->masking_;
}

std::string Playhead::name() const
{
    const auto parent = parent_.lock();
    if (!parent)
        return stagePlacement_ ? stagePlacement_->name : std::string();
    for (const auto& [depth, instance] : parent->displayList_)
        if (instance.sprite.get() == this)
            return nameOf(depth, instance);
    return removedName_;
}

}
