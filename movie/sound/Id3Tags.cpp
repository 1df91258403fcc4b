#include "movie/sound/Id3Tags.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace movie {

namespace {

constexpr std::size_t kTagHeaderLength = 10;
constexpr std::uint8_t kUnsynchronised = 0x80;
constexpr std::uint8_t kExtendedHeader = 0x40;
constexpr std::uint8_t kFooter = 0x10;

struct TagHeader {
    int version = 0;
    std::uint8_t flags = 0;
    std::size_t bodyLength = 0;
};

std::uint32_t syncsafe(const std::uint8_t* bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 7 | (bytes[i] & 0x7Fu);
    return value;
}

std::uint32_t bigEndian(const std::uint8_t* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::optional<TagHeader> tagHeader(std::span<const std::uint8_t> file)
{
    if (file.size() < kTagHeaderLength || file[0] != 'I' || file[1] != 'D' || file[2] != '3')
        return std::nullopt;
    const int version = file[3];
    // The size's bytes keep their top bit clear; one that does not is no tag.
    if (version < 2 || version > 4 || ((file[6] | file[7] | file[8] | file[9]) & 0x80) != 0)
        return std::nullopt;
    return TagHeader{version, file[5], syncsafe(&file[6])};
}

// A writer turns 0xFF into 0xFF 0x00 to keep sync patterns out of the tag; this undoes it.
std::vector<std::uint8_t> resynchronised(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

std::size_t extendedHeaderLength(const TagHeader& header, std::span<const std::uint8_t> body)
{
    if (header.version < 3 || !(header.flags & kExtendedHeader) || body.size() < 4)
        return 0;
    // Version 3 counts the size's own bytes apart, version 4 within.
    return header.version == 3 ? 4 + std::size_t{bigEndian(body.data(), 4)} : std::size_t{syncsafe(body.data())};
}

bool isFrameId(std::span<const std::uint8_t> id)
{
    return std::all_of(id.begin(), id.end(),
                       [](std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Version 2.2's names of the frames scripts know by a name of their own.
constexpr std::pair<std::string_view, std::string_view> kVersion2Names[] = {
    {"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TAL", "TALB"}, {"COM", "COMM"},
    {"TRK", "TRCK"}, {"TYE", "TYER"}, {"TCO", "TCON"},
};

std::string frameName(std::span<const std::uint8_t> id)
{
    const std::string_view raw(reinterpret_cast<const char*>(id.data()), id.size());
    for (const auto& [old, current] : kVersion2Names)
        if (raw == old)
            return std::string(current);
    return std::string(raw);
}

// Text frames and comments; a user's own text frame has a description first and is left out.
bool isText(std::string_view id)
{
    return id == "COMM" || (id.front() == 'T' && id != "TXXX" && id != "TXX");
}

// What the frame's flags put before its content is skipped and its unsynchronisation undone;
// none when it is compressed or encrypted.
std::optional<std::vector<std::uint8_t>> frameContent(int version, std::uint8_t format,
                                                      std::span<const std::uint8_t> body)
{
    std::size_t skipped = 0;
    if (version == 3) {
        if (format & 0xC0)
            return std::nullopt;
        skipped = format & 0x20 ? 1 : 0;
    } else if (version == 4) {
        if (format & 0x0C)
            return std::nullopt;
        skipped = (format & 0x40 ? 1 : 0) + (format & 0x01 ? 4 : 0);
    }
    body = body.subspan(std::min(skipped, body.size()));
    if (version == 4 && (format & 0x02))
        return resynchronised(body);
    return std::vector<std::uint8_t>(body.begin(), body.end());
}

bool isWide(Id3Encoding encoding)
{
    return encoding == Id3Encoding::Utf16 || encoding == Id3Encoding::Utf16BigEndian;
}

// Where text ends: at its terminator (two zero bytes on a unit's boundary when wide), or at the end.
std::size_t textEnd(std::span<const std::uint8_t> text, Id3Encoding encoding)
{
    const std::size_t step = isWide(encoding) ? 2 : 1;
    for (std::size_t i = 0; i + step <= text.size(); i += step)
        if (text[i] == 0 && text[i + step - 1] == 0)
            return i;
    return text.size();
}

std::optional<Id3Frame> textOf(std::string id, std::span<const std::uint8_t> content)
{
    if (content.empty() || content[0] > static_cast<std::uint8_t>(Id3Encoding::Utf8))
        return std::nullopt;
    const auto encoding = static_cast<Id3Encoding>(content[0]);
    auto text = content.subspan(1);
    if (id == "COMM") {
        // A language of three letters and a description come before the comment.
        if (text.size() < 3)
            return std::nullopt;
        text = text.subspan(3);
        const std::size_t description = textEnd(text, encoding) + (isWide(encoding) ? 2 : 1);
        text = text.subspan(std::min(description, text.size()));
    }
    std::size_t length = std::min(textEnd(text, encoding), kMaxId3Text);
    if (isWide(encoding))
        length -= length % 2;
    return Id3Frame{std::move(id), encoding,
                    std::vector<std::uint8_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length))};
}

// Version 2.2 counts in three bytes, 2.3 in four, 2.4 in four of seven bits each.
std::size_t frameSize(int version, const std::uint8_t* header)
{
    switch (version) {
    case 2: return bigEndian(header + 3, 3);
    case 3: return bigEndian(header + 4, 4);
    default: return syncsafe(header + 4);
    }
}

std::vector<Id3Frame> readFrames(int version, std::span<const std::uint8_t> body)
{
    const std::size_t idLength = version == 2 ? 3 : 4;
    const std::size_t headerLength = version == 2 ? 6 : 10;
    std::vector<Id3Frame> frames;
    std::size_t pos = 0;
    while (body.size() - pos >= headerLength && frames.size() < kMaxId3Frames) {
        const std::uint8_t* at = body.data() + pos;
        // Padding, or bytes that are no frame: the tag ends here.
        if (!isFrameId({at, idLength}))
            break;
        const std::size_t size = frameSize(version, at);
        const std::uint8_t format = version == 2 ? 0 : at[9];
        pos += headerLength;
        if (size > body.size() - pos)
            break;
        std::string id = frameName({at, idLength});
        if (isText(id)) {
            const auto content = frameContent(version, format, body.subspan(pos, size));
            auto frame = content ? textOf(std::move(id), *content) : std::nullopt;
            if (frame)
                frames.push_back(std::move(*frame));
        }
        pos += size;
    }
    return frames;
}

std::vector<std::uint8_t> trimmed(std::span<const std::uint8_t> field)
{
    std::size_t length = textEnd(field, Id3Encoding::Latin1);
    while (length > 0 && field[length - 1] == ' ')
        --length;
    return {field.begin(), field.begin() + static_cast<std::ptrdiff_t>(length)};
}

std::vector<std::uint8_t> numberText(unsigned number)
{
    const std::string text = std::to_string(number);
    return {text.begin(), text.end()};
}

}

std::size_t id3v2Length(std::span<const std::uint8_t> file)
{
    const auto header = tagHeader(file);
    if (!header)
        return 0;
    const std::size_t footer = header->version == 4 && (header->flags & kFooter) ? kTagHeaderLength : 0;
    return std::min(file.size(), kTagHeaderLength + header->bodyLength + footer);
}

std::vector<Id3Frame> readId3v2(std::span<const std::uint8_t> file)
{
    const auto header = tagHeader(file);
    // Version 2.2 named a compression but never defined it.
    if (!header || (header->version == 2 && (header->flags & kExtendedHeader)))
        return {};
    auto body = file.subspan(kTagHeaderLength, std::min(header->bodyLength, file.size() - kTagHeaderLength));
    std::vector<std::uint8_t> plain;
    if (header->version < 4 && (header->flags & kUnsynchronised)) {
        plain = resynchronised(body);
        body = plain;
    }
    body = body.subspan(std::min(extendedHeaderLength(*header, body), body.size()));
    return readFrames(header->version, body);
}

bool hasId3v1(std::span<const std::uint8_t> file)
{
    if (file.size() < kId3v1Length)
        return false;
    const auto tag = file.last(kId3v1Length);
    return tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G';
}

std::vector<Id3Frame> readId3v1(std::span<const std::uint8_t> file)
{
    if (!hasId3v1(file))
        return {};
    const auto tag = file.last(kId3v1Length);
    struct Field {
        const char* id;
        std::size_t offset;
        std::size_t length;
    };
    constexpr Field kFields[] = {
        {"TIT2", 3, 30}, {"TPE1", 33, 30}, {"TALB", 63, 30}, {"TYER", 93, 4}, {"COMM", 97, 30}};
    std::vector<Id3Frame> frames;
    for (const Field& field : kFields) {
        auto text = trimmed(tag.subspan(field.offset, field.length));
        if (!text.empty())
            frames.push_back({field.id, Id3Encoding::Latin1, std::move(text)});
    }
    // Version 1.1 keeps a track number in the comment's last byte, after a zero.
    if (tag[125] == 0 && tag[126] != 0)
        frames.push_back({"TRCK", Id3Encoding::Latin1, numberText(tag[126])});
    if (tag[127] != 0xFF)
        frames.push_back({"TCON", Id3Encoding::Latin1, numberText(tag[127])});
    return frames;
}

}
