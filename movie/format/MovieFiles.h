#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movie {

// The files a movie may read: those of its own folder and the folders under it. A movie is
// untrusted, so a URL with a scheme, an absolute path, "..", or a link that leads out of the
// folder reads nothing, as does anything larger than the limit.
class MovieFiles {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    // Reads nothing: a movie that did not come from a folder.
    MovieFiles() = default;
    // `movieName` is the movie's own file in the folder.
    explicit MovieFiles(const std::filesystem::path& folder, std::string movieName = {});

    // The bytes of the file `url` names ("a/b.txt", "./x.swf?name=value"); nothing when it
    // names none the movie may read.
    std::optional<std::vector<std::uint8_t>> read(std::string_view url, std::size_t limit = kMaxFileBytes) const;
    // Where in the folder `url` leads, or nothing when it leads nowhere the movie may read.
    std::optional<std::filesystem::path> locate(std::string_view url) const;

    // The URL scripts see for a file (_url): "file:///" and its path, the folder being the
    // root; empty when `url` leads nowhere the movie may read.
    std::string urlOf(std::string_view url) const;
    std::string movieUrl() const { return urlOf(movieName_); }
    // The movie's own file, as a URL relative to the folder.
    const std::string& movieName() const { return movieName_; }

    // "name=value&..." after the '?' of a URL, up to any '#'; empty when there is none.
    static std::string_view query(std::string_view url);

private:
    std::optional<std::filesystem::path> folder_;
    std::string movieName_;
};

}
