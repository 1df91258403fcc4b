#include "movie/Player.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "movie/format/MovieImports.h"
#include "movie/script/KeyboardInput.h"
#include "movie/script/TextFieldInput.h"
#include "movie/script/MovieHost.h"
#include "movie/script/TargetPath.h"

namespace movie {

namespace {

// Beyond this many late frames the clock starts afresh instead of racing to catch up.
constexpr std::int64_t kMaxCatchUpFrames = 2;
constexpr double kDefaultFrameRate = 12;
constexpr double kMaxFrameRate = 120;
constexpr std::uint32_t kNoMovieBackground = 0xFFFFFFFFu;

// Names a movie by its bytes (64-bit FNV-1a), for the shared objects it keeps to itself.
std::string movieIdentity(std::span<const std::uint8_t> file)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const std::uint8_t byte : file)
        hash = (hash ^ byte) * 0x100000001B3ULL;
    return "movie:" + std::to_string(hash) + ":" + std::to_string(file.size());
}

}

Player::Player() = default;
Player::~Player() = default;

LoadResult Player::load(std::span<const std::uint8_t> file, MovieFiles files)
{
    unload();
    std::unique_ptr<Movie> movie;
    const LoadResult result = Movie::load(file, movie);
    if (result != LoadResult::Ok)
        return result;
    linkImports(*movie, files, files.movieName());
    movie_ = std::move(movie);
    context_ = std::make_unique<RunContext>(RunContext{*movie_});
    context_->trace = traceHandler_;
    context_->command = [this](std::string_view command, std::string_view arguments) { runCommand(command, arguments); };
    main_ = std::make_shared<Playhead>(movie_->timeline(), 0);
    scripts_ = std::make_unique<script::MovieHost>(*context_, main_);
    context_->scripts = scripts_.get();
    scripts_->setFiles(std::move(files));
    scripts_->setMainFileBytes(file.size());
    if (actionBudget_)
        scripts_->setActionBudget(*actionBudget_);
    scripts_->beginFrame();
    context_->workLeft = kWorkPerOperation;
    sound_.reset(movie_.get(), effectiveFrameRate());
    scripts_->sounds().connect(sound_);
    scripts_->sharedObjects().useStore(sharedObjects_, movieIdentity(file));
    main_->gotoFrame(*context_, 0, true);
    // The root's load comes once the first frame's scripts could give it a handler.
    main_->queueClipEvent(*context_, ClipEvent::Load);
    runQueuedScripts(*context_);
    // Fields bound to variables the first frame set show them in the first picture.
    scripts_->textFields().showVariables();
    scripts_->completeLoads();
    followReplacedRoot();
    scripts_->selection().showPending(*scripts_);
    playFrameSounds();
    if (main_->playing())
        restartStream();
    return LoadResult::Ok;
}

LoadResult Player::loadFile(const std::filesystem::path& path)
{
    // Read in full before the current movie goes, so a file that cannot be read replaces nothing.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return LoadResult::ReadFailed;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return LoadResult::ReadFailed;
    if (static_cast<std::uint64_t>(size) > kMaxMovieBytes)
        return LoadResult::TooLarge;
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return LoadResult::ReadFailed;
    return load(bytes, MovieFiles(path.parent_path(), path.filename().string()));
}

void Player::unload()
{
    sound_.reset(nullptr, kDefaultFrameRate);
    buttons_.reset();
    lastPointer_.reset();
    // The scripts' objects go first: they only point at the timelines.
    scripts_.reset();
    main_.reset();
    context_.reset();
    movie_.reset();
    clockStart_.reset();
    quit_ = false;
    framesSinceStart_ = 0;
    scriptClockMs_ = 0;
    dirty_ = true;
    damage_.forget();
}

void Player::setActionBudget(std::size_t actions)
{
    actionBudget_ = actions;
    if (scripts_)
        scripts_->setActionBudget(actions);
}

void Player::setCommandHandler(std::function<void(std::string_view, std::string_view)> handler)
{
    commandHandler_ = std::move(handler);
}

void Player::runCommand(std::string_view command, std::string_view arguments)
{
    const auto is = [command](std::string_view name) { return script::equalsFolded(command, name); };
    if (is("quit")) {
        quit_ = true;
        pause();
    } else if (!is("exec") && commandHandler_) {
        commandHandler_(command, arguments);
    }
}

void Player::setTraceHandler(std::function<void(std::string_view)> handler)
{
    traceHandler_ = std::move(handler);
    if (context_)
        context_->trace = traceHandler_;
}

void Player::play()
{
    if (!main_)
        return;
    main_->setPlaying(true);
    resumeSound();
}

void Player::resumeSound()
{
    if (!main_)
        return;
    sound_.setPaused(false);
    if (!sound_.streaming())
        restartStream();
}

void Player::pause()
{
    if (!main_)
        return;
    main_->setPlaying(false);
    sound_.setPaused(true);
}

bool Player::isPlaying() const
{
    return main_ && main_->playing();
}

void Player::gotoFrame(int frame)
{
    if (!main_)
        return;
    context_->workLeft = kWorkPerOperation;
    scripts_->beginFrame();
    main_->gotoFrame(*context_, frame, false);
    buttons_.refresh(*context_, pointerRoots());
    dirty_ = true;
    if (main_->playing() && !sound_.paused())
        restartStream();
    else
        sound_.stopStream();
}

int Player::currentFrame() const
{
    return main_ ? main_->currentFrame() : 0;
}

int Player::totalFrames() const
{
    return main_ ? movie_->declaredFrameCount() : 0;
}

void Player::setBackgroundColor(std::int32_t color)
{
    const std::int32_t value = color < 0 ? -1 : (color & 0xFFFFFF);
    if (value != backgroundOverride_)
        dirty_ = true;
    backgroundOverride_ = value;
}

double Player::effectiveFrameRate() const
{
    const double rate = movie_ ? movie_->frameRate() : 0;
    return rate > 0 ? std::min(rate, kMaxFrameRate) : kDefaultFrameRate;
}

bool Player::tick(std::int64_t nowMs, std::optional<std::int64_t> audioFrames)
{
    if (!movie_)
        return dirty_;
    if (audioFrames && sound_.streaming() && main_->playing()) {
        tickByStream(*audioFrames);
        // Should the sound go away, the wall clock takes over from here.
        clockStart_ = nowMs;
        framesSinceStart_ = 0;
        return dirty_;
    }
    if (!clockStart_ || nowMs < *clockStart_) {
        clockStart_ = nowMs;
        framesSinceStart_ = 0;
        return dirty_;
    }
    // Frame times are counted from one origin, so late ticks never add up to drift.
    const auto due = static_cast<std::int64_t>(static_cast<double>(nowMs - *clockStart_) * effectiveFrameRate() / 1000.0);
    if (due - framesSinceStart_ > kMaxCatchUpFrames)
        framesSinceStart_ = due - kMaxCatchUpFrames;
    while (framesSinceStart_ < due) {
        ++framesSinceStart_;
        step();
    }
    return dirty_;
}

void Player::tickByStream(std::int64_t audioFrames)
{
    const double framesPerSample = effectiveFrameRate() / kOutputRate;
    // Late frames are stepped through without drawing, a bounded number per tick.
    const auto maxSteps = static_cast<int>(std::max(kMaxCatchUpFrames, static_cast<std::int64_t>(effectiveFrameRate())));
    for (int i = 0; i < maxSteps && sound_.streaming() && main_->playing(); ++i) {
        const std::int64_t heard = audioFrames - sound_.streamOrigin();
        const auto due = heard > 0 ? static_cast<std::int64_t>(static_cast<double>(heard) * framesPerSample) : 0;
        if (streamFramesShown_ >= due)
            break;
        ++streamFramesShown_;
        step();
    }
}

bool Player::step()
{
    if (!main_ || quit_)
        return false;
    context_->workLeft = kWorkPerOperation;
    scripts_->beginFrame();
    scriptClockMs_ += 1000.0 / effectiveFrameRate();
    context_->nowMs = scriptClockMs_;
    const int previousFrame = main_->currentFrame();
    bool changed = main_->step(*context_);
    changed |= scripts_->stepLevels();
    runQueuedScripts(*context_);
    changed |= scripts_->afterFrame();
    changed |= context_->drag.follow(*context_);
    followReplacedRoot();
    // Scripts may have moved, hidden or disabled what lies under the pointer.
    changed |= buttons_.refresh(*context_, pointerRoots());
    dirty_ = dirty_ || changed;
    playFrameSounds();
    followStream(previousFrame);
    return changed;
}

void Player::followReplacedRoot()
{
    auto root = scripts_->takeReplacedRoot();
    if (!root)
        return;
    main_ = std::move(root);
    sound_.stopStream();
    buttons_.reset();
    damage_.forget();
    dirty_ = true;
}

void Player::playFrameSounds()
{
    if (std::exchange(context_->stopSoundsRequested, false)) {
        sound_.stopEventSounds();
        stopSoundsSeen_ = true;
    }
    for (const auto& started : context_->startedSounds)
        sound_.startSound(started.start, scripts_->sounds().channel(started.clip.lock().get()));
    context_->startedSounds.clear();
}

void Player::followStream(int previousFrame)
{
    if (!sound_.hasStream() || sound_.paused())
        return;
    if (!main_->playing()) {
        sound_.stopStream();
        return;
    }
    const int expected = previousFrame + 1 >= main_->frameCount() ? 0 : previousFrame + 1;
    if (!sound_.streaming() || main_->currentFrame() != expected)
        restartStream();
}

void Player::restartStream()
{
    sound_.startStream(main_->currentFrame());
    streamFramesShown_ = 0;
}

void Player::render(std::uint32_t* pixels, int width, int height, std::ptrdiff_t strideBytes)
{
    damage_.forget();
    renderUpdate(pixels, width, height, strideBytes);
}

PixelRect Player::renderUpdate(std::uint32_t* pixels, int width, int height, std::ptrdiff_t strideBytes)
{
    if (!pixels || width <= 0 || height <= 0)
        return {};
    const BufferIdentity buffer{pixels, width, height, strideBytes, backgroundPixel()};
    if (buffer != lastBuffer_)
        damage_.forget();
    lastBuffer_ = buffer;
    setViewSize(width, height);
    dirty_ = false;
    const Canvas canvas{pixels, width, height, strideBytes};
    if (!movie_) {
        fillCanvas(canvas, buffer.background);
        damage_.forget();
        return {0, 0, width, height};
    }
    movie_->trimShapeCache();
    movie_->trimBitmapCache();
    scripts_->loads().trimMovieCaches();
    const Matrix stage = toDevice();
    // Only level 0 is tracked; movies in other levels redraw the whole picture.
    if (!scripts_->levels().empty())
        damage_.forget();
    damage_.collect(main_->movie(*context_), *main_, stage, width, height);
    const PixelRect area = damage_.damage();
    if (!area.empty())
        draw(canvas, area, stage);
    damage_.commit();
    return area;
}

void Player::draw(const Canvas& canvas, const PixelRect& area, const Matrix& stage)
{
    std::uint8_t* origin = reinterpret_cast<std::uint8_t*>(canvas.pixels) + area.y0 * canvas.strideBytes;
    const Canvas part{reinterpret_cast<std::uint32_t*>(origin) + area.x0, area.x1 - area.x0, area.y1 - area.y0,
                      canvas.strideBytes};
    std::vector<Renderer::Root> roots{{&main_->movie(*context_), main_.get()}};
    for (const auto& [level, root] : scripts_->levels())
        roots.push_back({&root->movie(*context_), root.get()});
    renderer_.drawStage(part, lastBuffer_.background, roots, Matrix::translate(-area.x0, -area.y0) * stage);
}

std::uint32_t Player::backgroundPixel() const
{
    if (backgroundOverride_ >= 0)
        return 0xFF000000u | static_cast<std::uint32_t>(backgroundOverride_);
    if (movie_ && movie_->background())
        return premultiply(*movie_->background());
    return kNoMovieBackground;
}

void Player::setViewSize(int width, int height)
{
    viewWidth_ = width;
    viewHeight_ = height;
}

Matrix Player::toDevice() const
{
    if (viewWidth_ <= 0 || viewHeight_ <= 0)
        return showAll(movie_->frameSize(), stageWidth(), stageHeight());
    return showAll(movie_->frameSize(), viewWidth_, viewHeight_);
}

std::vector<PointerRoot> Player::pointerRoots() const
{
    std::vector<PointerRoot> roots;
    const Matrix stage = toDevice();
    const auto add = [&](Playhead& root) {
        // A hidden root is not drawn: the pointer goes through it.
        if (const Instance* placed = root.stagePlacement(); !placed || placed->visible)
            roots.push_back({&root, placed ? stage * placed->matrix : stage});
    };
    add(*main_);
    for (const auto& [level, root] : scripts_->levels())
        add(*root);
    return roots;
}

template <typename Event>
bool Player::mouseEvent(Event&& event, std::uint32_t clipEvent)
{
    if (!main_ || quit_)
        return false;
    context_->workLeft = kWorkPerOperation;
    scripts_->beginFrame();
    bool changed = context_->drag.follow(*context_);
    // Clips and listeners hear of the mouse before the buttons do.
    if (clipEvent) {
        main_->queueClipEventTree(*context_, clipEvent);
        runQueuedScripts(*context_);
        scripts_->broadcastMouse(*context_, clipHandlerName(clipEvent));
        runQueuedScripts(*context_);
    }
    changed |= event(*context_, pointerRoots());
    scripts_->selection().showPending(*scripts_);
    playFrameSounds();
    dirty_ = dirty_ || changed;
    return changed;
}

bool Player::pointerHidden() const
{
    return scripts_ && scripts_->mouse().pointerHidden();
}

bool Player::mouseMove(int x, int y)
{
    // The pointer stands for the centre of its pixel.
    const Point point{x + 0.5, y + 0.5};
    // Clips hear of every move the mouse reports; buttons only of one that went somewhere.
    const bool moved = !lastPointer_ || lastPointer_->x != point.x || lastPointer_->y != point.y;
    lastPointer_ = point;
    if (Matrix fromDevice; main_ && toDevice().invert(fromDevice)) {
        context_->pointer = fromDevice.apply({static_cast<double>(x), static_cast<double>(y)});
        context_->stageToDevice = toDevice();
    }
    return mouseEvent([&](RunContext& context, ButtonTracker::Roots roots) {
        script::mouseMoved(*scripts_, moved);
        return buttons_.move(context, roots, point);
    }, ClipEvent::MouseMove);
}

bool Player::mouseDown()
{
    if (scripts_)
        scripts_->keys().keyboard().press(KeyCode::LeftMouse);
    return mouseEvent([&](RunContext& context, ButtonTracker::Roots roots) {
        script::pressFieldFocus(*scripts_, *main_);
        return buttons_.press(context, roots);
    }, ClipEvent::MouseDown);
}

bool Player::mouseUp()
{
    if (scripts_)
        scripts_->keys().keyboard().release(KeyCode::LeftMouse);
    return mouseEvent([&](RunContext& context, ButtonTracker::Roots roots) {
        return buttons_.release(context, roots);
    }, ClipEvent::MouseUp);
}

bool Player::mouseLeave()
{
    return mouseEvent([&](RunContext& context, ButtonTracker::Roots roots) {
        return buttons_.leave(context, roots);
    });
}

template <typename Event>
bool Player::keyEvent(Event&& event)
{
    if (!main_ || quit_)
        return false;
    context_->workLeft = kWorkPerOperation;
    scripts_->beginFrame();
    event(*scripts_, *context_, *main_);
    runQueuedScripts(*context_);
    scripts_->selection().showPending(*scripts_);
    buttons_.refresh(*context_, pointerRoots());
    playFrameSounds();
    // The scripts a key runs may change anything; the damage tracker redraws only what did.
    dirty_ = true;
    return true;
}

bool Player::keyDown(int keyCode)
{
    return keyEvent([keyCode](script::MovieHost& host, RunContext& context, Playhead& root) {
        script::keyDown(host, context, root, keyCode);
    });
}

bool Player::keyUp(int keyCode)
{
    return keyEvent([keyCode](script::MovieHost& host, RunContext& context, Playhead& root) {
        script::keyUp(host, context, root, keyCode);
    });
}

bool Player::character(char32_t character)
{
    return keyEvent([character](script::MovieHost& host, RunContext& context, Playhead& root) {
        script::characterTyped(host, context, root, character);
    });
}

bool Player::editText(EditKey key)
{
    return keyEvent([key](script::MovieHost& host, RunContext&, Playhead&) { script::editFocus(host, key); });
}

bool Player::keyboardLost()
{
    return keyEvent([](script::MovieHost& host, RunContext&, Playhead&) { script::keyboardLost(host); });
}

void Player::setSystemFont(SystemFont* font)
{
    renderer_.setSystemFont(font);
    dirty_ = true;
}

int Player::stageWidth() const
{
    return movie_ ? static_cast<int>(std::clamp<std::int64_t>(movie_->frameSize().width() / 20, 0, 1 << 16)) : 0;
}

int Player::stageHeight() const
{
    return movie_ ? static_cast<int>(std::clamp<std::int64_t>(movie_->frameSize().height() / 20, 0, 1 << 16)) : 0;
}

double Player::frameRate() const
{
    return movie_ ? movie_->frameRate() : 0;
}

bool Player::takeStopSoundsRequest()
{
    return std::exchange(stopSoundsSeen_, false);
}

}
