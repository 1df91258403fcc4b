#include "movie/script/FileLoads.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <utility>

#include "movie/display/Playhead.h"
#include "movie/format/ImageMovie.h"
#include "movie/format/MovieImports.h"
#include "movie/script/MovieHost.h"
#include "movie/script/SoundLoading.h"
#include "movie/sound/Mp3File.h"
#include "movie/script/library/UrlEncoding.h"

namespace movie::script {

namespace {

// What Windows-1252 has at 0x80-0x9F; the rest of its upper half is Latin-1.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string fromWindows1252(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        appendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
    }
    return out;
}

// Scripts of movies before version 6 read files in the system's code page, later ones in UTF-8.
std::string decodeText(std::span<const std::uint8_t> file, int version)
{
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark))
        return validUtf8(bytes.substr(kByteOrderMark.size()));
    return version >= 6 ? validUtf8(bytes) : fromWindows1252(bytes);
}

// Tells a MovieClipLoader's listeners (itself among them) of a step of a load.
void notify(Machine& machine, Object* loader, std::string_view event, std::initializer_list<Value> args)
{
    if (!loader)
        return;
    std::vector<Value> message{machine.string(std::string(event))};
    message.insert(message.end(), args);
    machine.callMethod(loader, "broadcastMessage", message);
}

}

bool FileLoads::add(Request request)
{
    if (pending_.size() >= kMaxPending)
        return false;
    pending_.push_back(std::move(request));
    return true;
}

bool FileLoads::requestData(Object* requester, std::string url)
{
    return requester && add({Request::Kind::Data, std::move(url), requester});
}

bool FileLoads::requestVariables(Object* clip, std::string url)
{
    return clip && add({Request::Kind::Variables, std::move(url), clip});
}

bool FileLoads::requestMovie(LoadTarget target, std::string url, Object* loader)
{
    return add({Request::Kind::Movie, std::move(url), loader, target});
}

bool FileLoads::requestSound(Object* sound, std::string url)
{
    return sound && add({Request::Kind::Sound, std::move(url), sound});
}

void FileLoads::requestUnload(LoadTarget target)
{
    for (Request& request : pending_)
        if (request.kind == Request::Kind::Movie && request.place == target)
            request.cancelled = true;
    add({Request::Kind::Unload, {}, nullptr, target});
}

void FileLoads::trace(Tracer& tracer) const
{
    for (const Request& request : pending_) {
        tracer.mark(request.target);
        tracer.mark(request.place.clip);
    }
}

void FileLoads::complete(MovieHost& host, RunContext& context)
{
    std::vector<Loaded> loaded;
    bytesRead_ = 0;
    // Taken whole: loads a delivery starts wait for the next frame.
    deliverDue(host, context, std::exchange(pending_, {}), loaded);
    // A sound's file is read whole at once, so the sounds its handlers load in turn are
    // heard in this frame too, for so many rounds.
    for (int round = 0; round < kSoundRounds && bytesRead_ < kBytesPerFrame; ++round) {
        auto sounds = takeSounds();
        if (sounds.empty())
            break;
        deliverDue(host, context, std::move(sounds), loaded);
    }
    if (loaded.empty())
        return;
    runQueuedScripts(context);
    // The clips loaded last hear first, as clip events go.
    for (auto done = loaded.rbegin(); done != loaded.rend(); ++done) {
        try {
            notify(host.machine(), done->loader, "onLoadInit", {host.machine().host().clipNow(done->clip)});
        } catch (const Thrown&) {
        } catch (const Abort&) {
        } catch (const HeapExhausted&) {
        }
    }
}

void FileLoads::deliverDue(MovieHost& host, RunContext& context, std::vector<Request> due, std::vector<Loaded>& loaded)
{
    std::size_t next = 0;
    for (; next < due.size() && bytesRead_ < kBytesPerFrame; ++next)
        deliver(host, context, due[next], loaded);
    // What the frame's reading budget left waits for the next, ahead of later requests.
    pending_.insert(pending_.begin(), std::make_move_iterator(due.begin() + static_cast<std::ptrdiff_t>(next)),
                    std::make_move_iterator(due.end()));
}

std::vector<FileLoads::Request> FileLoads::takeSounds()
{
    std::vector<Request> sounds;
    std::erase_if(pending_, [&sounds](Request& request) {
        if (request.kind != Request::Kind::Sound)
            return false;
        sounds.push_back(std::move(request));
        return true;
    });
    return sounds;
}

void FileLoads::deliver(MovieHost& host, RunContext& context, const Request& request, std::vector<Loaded>& loaded)
{
    try {
        switch (request.kind) {
        case Request::Kind::Data: deliverData(host, request); break;
        case Request::Kind::Variables: deliverVariables(host, context, request); break;
        case Request::Kind::Movie: deliverMovie(host, request, loaded); break;
        case Request::Kind::Unload: host.unloadContent(request.place); break;
        case Request::Kind::Sound: deliverSound(host, request); break;
        }
    } catch (const Thrown&) {
    } catch (const Abort&) {
    } catch (const HeapExhausted&) {
    }
}

void FileLoads::deliverMovie(MovieHost& host, const Request& request, std::vector<Loaded>& loaded)
{
    Machine& machine = host.machine();
    if (request.cancelled) {
        notify(machine, request.target, "onLoadStart", {host.targetObject(request.place)});
        return;
    }
    // A level is made if need be; a clip must still be there.
    const bool placed = request.place.level >= 0 || host.targetObject(request.place);
    const auto bytes = placed ? read(request.url) : std::nullopt;
    if (!bytes) {
        notify(machine, request.target, "onLoadError",
               {host.targetObject(request.place), machine.string("URLNotFound"), 0.0});
        return;
    }
    // What is not a movie loads as nothing, of no bytes.
    auto movie = movieOf(request.url, *bytes);
    const bool isMovie = movie != nullptr;
    Object* clip = host.putContent(request.place, std::move(movie));
    if (!clip)
        return;
    for (auto& [name, value] : decodeUrlVariables(MovieFiles::query(request.url)))
        machine.set(clip, machine.atom(name), machine.string(std::move(value)));
    const double size = isMovie ? static_cast<double>(bytes->size()) : 0.0;
    notify(machine, request.target, "onLoadStart", {clip});
    notify(machine, request.target, "onLoadProgress", {clip, size, size});
    notify(machine, request.target, "onLoadComplete", {clip, 0.0});
    loaded.push_back({request.target, clip});
}

void FileLoads::deliverSound(MovieHost& host, const Request& request)
{
    const auto bytes = read(request.url);
    auto file = bytes ? readMp3File(*bytes) : std::nullopt;
    soundArrived(host, request.target, file ? std::make_shared<const Mp3File>(std::move(*file)) : nullptr,
                 bytes ? bytes->size() : 0);
}

void FileLoads::deliverData(MovieHost& host, const Request& request)
{
    Machine& machine = host.machine();
    const auto bytes = read(request.url);
    Value source;
    if (bytes) {
        // Kept even when onData deletes them, as the platform's are.
        const double size = static_cast<double>(bytes->size());
        request.target->put(machine.atom("_bytesLoaded"), size, DontDelete);
        request.target->put(machine.atom("_bytesTotal"), size, DontDelete);
        source = machine.string(decodeText(*bytes, machine.version()));
    }
    machine.callMethod(request.target, "onData", {&source, 1});
}

void FileLoads::deliverVariables(MovieHost& host, RunContext& context, const Request& request)
{
    Machine& machine = host.machine();
    const auto clip = host.clipOf(request.target);
    const auto bytes = clip ? read(request.url) : std::nullopt;
    if (!bytes)
        return;
    ClipObject* object = host.objectOf(*clip);
    for (auto& [name, value] : decodeUrlVariables(decodeText(*bytes, machine.version())))
        machine.set(object, machine.atom(name), machine.string(std::move(value)));
    clip->queueClipEvent(context, ClipEvent::Data);
}

std::optional<std::vector<std::uint8_t>> FileLoads::read(const std::string& url)
{
    auto bytes = files_.read(url);
    if (bytes)
        bytesRead_ += bytes->size();
    return bytes;
}

std::shared_ptr<const Movie> FileLoads::movieOf(const std::string& url, const std::vector<std::uint8_t>& bytes)
{
    const auto path = files_.locate(url);
    if (!path)
        return nullptr;
    auto& cached = movies_[*path];
    if (auto movie = cached.movie.lock())
        return movie;
    std::unique_ptr<Movie> movie;
    Source source{bytes.size(), false, files_.urlOf(url)};
    if (Movie::load(bytes, movie) == LoadResult::Ok) {
        linkImports(*movie, files_, url);
    } else {
        // An image loads as a movie that shows it.
        const auto image = imageAsMovie(bytes);
        if (image.empty() || Movie::load(image, movie) != LoadResult::Ok)
            return nullptr;
        source.image = true;
    }
    std::shared_ptr<const Movie> shared(std::move(movie));
    cached = {shared, source};
    return shared;
}

std::optional<FileLoads::Source> FileLoads::sourceOf(const Movie& movie) const
{
    for (const auto& [path, cached] : movies_)
        if (cached.movie.lock().get() == &movie)
            return cached.source;
    return std::nullopt;
}

void FileLoads::trimMovieCaches()
{
    std::erase_if(movies_, [](const auto& entry) { return entry.second.movie.expired(); });
    for (const auto& [path, cached] : movies_) {
        if (const auto movie = cached.movie.lock()) {
            movie->trimShapeCache();
            movie->trimBitmapCache();
        }
    }
}

}
