#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace movie {

// How a frame's text is written: the encoding byte of ID3v2 (ID3v1 is Latin-1).
enum class Id3Encoding : std::uint8_t { Latin1 = 0, Utf16 = 1, Utf16BigEndian = 2, Utf8 = 3 };

// One text of a tag: a text frame ("TIT2") or a comment's text ("COMM"), without its
// terminator; UTF-16 text keeps its byte order mark.
struct Id3Frame {
    std::string id;
    Id3Encoding encoding = Id3Encoding::Latin1;
    std::vector<std::uint8_t> text;
};

// Tags come from untrusted files: only so many frames, and so much text each, are kept.
inline constexpr std::size_t kMaxId3Frames = 256;
inline constexpr std::size_t kMaxId3Text = 16 * 1024;

// The bytes an ID3v2 tag takes at the start of `file`, header included; 0 when there is none.
std::size_t id3v2Length(std::span<const std::uint8_t> file);

// The text frames and comments of the ID3v2 tag at the start of `file`, in their order.
// Version 2.2's three-letter names come as later versions spell them where those have one.
std::vector<Id3Frame> readId3v2(std::span<const std::uint8_t> file);

// The fields of an ID3v1 tag in the last 128 bytes of `file`, under the names of the frames
// ID3v2 keeps them in (title as "TIT2", genre as its number in "TCON").
std::vector<Id3Frame> readId3v1(std::span<const std::uint8_t> file);
inline constexpr std::size_t kId3v1Length = 128;
bool hasId3v1(std::span<const std::uint8_t> file);

}
