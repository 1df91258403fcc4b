#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "movie/format/MovieFiles.h"

namespace movie {
class Movie;
struct RunContext;
}

namespace movie::script {

class MovieHost;
class Object;
class Tracer;

// Where a movie loads: into a clip (its object, which finds the clip by path should it be
// replaced meanwhile) or into a level of the player.
struct LoadTarget {
    Object* clip = nullptr;
    int level = -1;

    bool operator==(const LoadTarget&) const = default;
};

// Files the movie's scripts asked for. A request waits until the frame it came in is over;
// then the file is read from the movie's folder and whoever asked hears of it, in the
// order of the requests. A file that is missing or refused arrives as a failed load.
class FileLoads {
public:
    void setFiles(MovieFiles files) { files_ = std::move(files); }
    const MovieFiles& files() const { return files_; }

    // An XML or LoadVars object, whose onData hears the text (undefined when it failed).
    bool requestData(Object* requester, std::string url);
    // URL-encoded variables for a clip object, which then hears its data event.
    bool requestVariables(Object* clip, std::string url);
    // A movie (or what a file holds instead) replaces the target's content; `loader` is the
    // MovieClipLoader whose listeners hear how it went, or null.
    bool requestMovie(LoadTarget target, std::string url, Object* loader);
    // An MP3 file for a Sound object, which hears how it went (onID3, onLoad).
    bool requestSound(Object* sound, std::string url);
    // Empties the target once the frame is over; loads into it still waiting are dropped.
    void requestUnload(LoadTarget target);
    // Delivers what was asked for before this call; what those deliveries ask for waits.
    void complete(MovieHost& host, RunContext& context);
    void trace(Tracer& tracer) const;
    // What a loaded movie came from: its file's size, and whether that was an image.
    struct Source {
        std::size_t bytes = 0;
        bool image = false;
        std::string url;
    };
    std::optional<Source> sourceOf(const Movie& movie) const;
    // Drops what the loaded movies decoded beyond their cache budgets, as the player's own does.
    void trimMovieCaches();

private:
    struct Request {
        enum class Kind { Data, Variables, Movie, Unload, Sound } kind = Kind::Data;
        std::string url;
        // The XML or LoadVars object, the clip of variables, a movie's MovieClipLoader, or the Sound.
        Object* target = nullptr;
        LoadTarget place;
        // An unload came after it: only the start of the load is heard.
        bool cancelled = false;
    };
    // A loaded movie whose loader hears onLoadInit once the movie's first frame ran.
    struct Loaded {
        Object* loader = nullptr;
        Object* clip = nullptr;
    };
    bool add(Request request);
    // Delivers `due` in order while the frame's reading budget lasts; the rest waits, first.
    void deliverDue(MovieHost& host, RunContext& context, std::vector<Request> due, std::vector<Loaded>& loaded);
    std::vector<Request> takeSounds();
    void deliver(MovieHost& host, RunContext& context, const Request& request, std::vector<Loaded>& loaded);
    void deliverData(MovieHost& host, const Request& request);
    void deliverVariables(MovieHost& host, RunContext& context, const Request& request);
    void deliverMovie(MovieHost& host, const Request& request, std::vector<Loaded>& loaded);
    void deliverSound(MovieHost& host, const Request& request);

    // The movie a file holds, parsed once however often it loads, so that loads in a loop
    // take no more memory than the folder holds; null when the file is no movie.
    std::shared_ptr<const Movie> movieOf(const std::string& url, const std::vector<std::uint8_t>& bytes);

    // Reads a file of the folder, counting its bytes against the frame's budget.
    std::optional<std::vector<std::uint8_t>> read(const std::string& url);

    // Requests waiting at once; beyond it a movie's loop of loads is refused.
    static constexpr std::size_t kMaxPending = 4096;
    // Bytes one frame reads at most, so that a movie cannot stall the player with loads.
    static constexpr std::size_t kBytesPerFrame = MovieFiles::kMaxFileBytes;
    // Rounds of sound loads that handlers of sounds ask for, heard in the same frame.
    static constexpr int kSoundRounds = 64;
    std::size_t bytesRead_ = 0;
    MovieFiles files_;
    std::vector<Request> pending_;
    struct Cached {
        std::weak_ptr<const Movie> movie;
        Source source;
    };
    std::map<std::filesystem::path, Cached> movies_;
};

}
