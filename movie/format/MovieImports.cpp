#include "movie/format/MovieImports.h"

#include <climits>
#include <memory>
#include <string>

#include "movie/format/Movie.h"
#include "movie/format/MovieFiles.h"

namespace movie {

namespace {

constexpr int kMaxDepth = 4;
// What one movie's imports may read, however they nest.
constexpr int kMaxFiles = 16;
constexpr std::size_t kMaxBytes = MovieFiles::kMaxFileBytes;

// `url` seen from the folder of `base`; what has a scheme or a root stays as it is, for the
// files to refuse.
std::string relativeTo(std::string_view base, std::string_view url)
{
    if (url.find(':') != std::string_view::npos || url.starts_with('/') || url.starts_with('\\'))
        return std::string(url);
    base = base.substr(0, base.find_first_of("?#"));
    const std::size_t slash = base.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string(url) : std::string(base.substr(0, slash + 1)).append(url);
}

class Linker {
public:
    explicit Linker(const MovieFiles& files) : files_(files) {}

    void link(Movie& movie, std::string_view movieUrl, int depth)
    {
        for (const AssetImport& import : movie.imports()) {
            const std::string url = relativeTo(movieUrl, import.url);
            const auto source = load(url, depth + 1);
            if (!source)
                continue;
            for (const auto& [id, name] : import.assets)
                if (const auto sourceId = source->exportedCharacter(name, INT_MAX))
                    movie.lendCharacter(id, {source, *sourceId}, name, import.frame);
        }
    }

private:
    std::shared_ptr<const Movie> load(const std::string& url, int depth)
    {
        if (depth > kMaxDepth || filesLeft_ <= 0)
            return nullptr;
        --filesLeft_;
        const auto bytes = files_.read(url, bytesLeft_);
        if (!bytes)
            return nullptr;
        bytesLeft_ -= bytes->size();
        std::unique_ptr<Movie> movie;
        if (Movie::load(*bytes, movie) != LoadResult::Ok)
            return nullptr;
        link(*movie, url, depth);
        return movie;
    }

    const MovieFiles& files_;
    int filesLeft_ = kMaxFiles;
    std::size_t bytesLeft_ = kMaxBytes;
};

}

void linkImports(Movie& movie, const MovieFiles& files, std::string_view movieUrl)
{
    Linker(files).link(movie, movieUrl, 0);
}

}
