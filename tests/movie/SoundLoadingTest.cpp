#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "movie/Player.h"
#include "movie/sound/Mp3File.h"
#include "movie/sound/Mp3Frames.h"
#include "support/MovieTestSupport.h"
#include "support/SwfScriptWriter.h"

namespace movie::test {
namespace {

namespace fs = std::filesystem;
using swf::Bytecode;

constexpr std::uint8_t kActionTrace = 0x26;
constexpr std::int16_t kLevel = 1000;

swf::Bytes tone()
{
    return readFile(fs::path(MOVIE_DATA_DIR) / "tone-44k-mono.mp3");
}

void writeFile(const fs::path& path, const swf::Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own under the temporary one, gone with the test.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) : path_(fs::temp_directory_path() / name)
    {
        fs::remove_all(path_);
        fs::create_directories(path_ / "movie");
    }
    ~TempFolder() { fs::remove_all(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path movie() const { return path_ / "movie"; }

private:
    fs::path path_;
};

// Gives every MP3 frame its length of one steady sample value.
class SteadyMp3Decoder : public Mp3Decoder {
public:
    void decode(std::span<const std::uint8_t> frames, std::vector<std::int16_t>& out) override
    {
        for (const auto& frame : findMp3Frames(frames, 10000))
            out.insert(out.end(), static_cast<std::size_t>(frame.header.samplesPerFrame * frame.header.channels),
                       kLevel);
    }
};

// A first frame that loads each URL into a Sound of its own, whose onLoad runs `onLoad`
// with the sound in `s` and the success in register 1.
swf::Bytes soundMovie(const std::vector<std::string>& urls, bool streaming, const Bytecode& onLoad)
{
    Bytecode code;
    for (const std::string& url : urls) {
        code.set("s", Bytecode().push(0).push("Sound").op(swf::kActionNewObject));
        code.get("s").push("onLoad").defineFunction2("", {"ok"}, onLoad).op(swf::kActionSetMember);
        code.pushBool(streaming).push(url).callMethod("s", "", "loadSound", 2).op(swf::kActionPop);
    }
    swf::Movie movie(100, 100, 12, 8);
    swf::script(movie, code).showFrame();
    return movie.finish();
}

Bytecode tracesSuccess()
{
    return Bytecode().pushRegister(1).op(kActionTrace);
}

std::vector<std::string> play(const fs::path& folder, const swf::Bytes& movie, Player& player)
{
    writeFile(folder / "movie.swf", movie);
    std::vector<std::string> lines;
    player.setTraceHandler([&](std::string_view line) { lines.emplace_back(line); });
    player.setMp3Decoders([](int, int) { return std::make_unique<SteadyMp3Decoder>(); });
    EXPECT_EQ(player.loadFile(folder / "movie.swf"), LoadResult::Ok);
    return lines;
}

TEST(SoundLoadingTest, ALoadedFileIsMixedOnceItArrivesAndReportsItsDuration)
{
    TempFolder folder("sound-loading-mixed");
    writeFile(folder.movie() / "tone.mp3", tone());
    Bytecode traceDuration = tracesSuccess();
    traceDuration.push(0).callMethod("s", "", "getDuration", 0).op(kActionTrace);
    traceDuration.push(0).callMethod("s", "", "getBytesTotal", 0).op(kActionTrace);
    Bytecode starts = traceDuration;
    starts.push(0).callMethod("s", "", "start", 0).op(swf::kActionPop);
    struct Case {
        const char* name;
        bool streaming;
        Bytecode onLoad;
    };
    const Case cases[] = {
        {"started when loaded", false, starts},
        {"a stream starts by itself", true, traceDuration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player;
        // 21 frames of 1152 samples at 44.1 kHz.
        EXPECT_EQ(play(folder.movie(), soundMovie({"tone.mp3"}, c.streaming, c.onLoad), player),
                  (std::vector<std::string>{"true", "549", std::to_string(tone().size())}));
        std::vector<std::int16_t> out(2 * 16);
        player.mixAudio(out.data(), 16);
        EXPECT_EQ(out[0], kLevel);
        EXPECT_EQ(out[1], kLevel);
    }
}

TEST(SoundLoadingTest, AFileOutsideTheFolderMissingOrNoMp3FailsQuietly)
{
    TempFolder folder("sound-loading-refused");
    writeFile(folder.path() / "outside.mp3", tone());
    writeFile(folder.movie() / "garbage.mp3", swf::Bytes(5000, 0x5A));
    writeFile(folder.movie() / "tone.mp3", tone());
    const std::string outside = (folder.path() / "outside.mp3").string();
    Player player;
    const auto lines =
        play(folder.movie(),
             soundMovie({"../outside.mp3", outside, "garbage.mp3", "missing.mp3", "tone.mp3"}, false, tracesSuccess()),
             player);
    EXPECT_EQ(lines, (std::vector<std::string>{"false", "false", "false", "false", "true"}));
    std::vector<std::int16_t> out(2 * 16);
    player.mixAudio(out.data(), 16);
    EXPECT_EQ(out[0], 0);
}

// An ID3v2.3 tag around `frames`, declaring `size` bytes (its own length when none).
swf::Bytes id3Tag(const swf::Bytes& frames, std::optional<std::uint32_t> size = std::nullopt, std::uint8_t flags = 0)
{
    const std::uint32_t declared = size.value_or(static_cast<std::uint32_t>(frames.size()));
    swf::Bytes tag = {'I', 'D', '3', 3, 0, flags};
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<std::uint8_t>((declared >> shift) & 0x7F));
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

// A version 2.3 frame of `content`, declaring `size` bytes (its content's length when none).
swf::Bytes id3Frame(const std::string& id, const swf::Bytes& content, std::optional<std::uint32_t> size = std::nullopt)
{
    const std::uint32_t declared = size.value_or(static_cast<std::uint32_t>(content.size()));
    swf::Bytes frame(id.begin(), id.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<std::uint8_t>(declared >> shift));
    frame.insert(frame.end(), {0, 0});
    frame.insert(frame.end(), content.begin(), content.end());
    return frame;
}

swf::Bytes joined(std::initializer_list<swf::Bytes> parts)
{
    swf::Bytes bytes;
    for (const swf::Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

swf::Bytes latin1(const std::string& text)
{
    swf::Bytes content = {0};
    content.insert(content.end(), text.begin(), text.end());
    return content;
}

std::string textOf(const Id3Frame& frame)
{
    return {frame.text.begin(), frame.text.end()};
}

TEST(SoundLoadingTest, TagsBeforeAndAfterTheFramesAreReadAndTheFramesStillFound)
{
    swf::Bytes comment = {0, 'e', 'n', 'g', 'a', 'b', 'o', 'u', 't', 0};
    for (const char c : std::string("Nice"))
        comment.push_back(static_cast<std::uint8_t>(c));
    swf::Bytes v1(128, 0);
    v1[0] = 'T', v1[1] = 'A', v1[2] = 'G', v1[3] = 'T', v1[126] = 7, v1[127] = 12;
    const swf::Bytes tag = id3Tag(joined({id3Frame("TIT2", latin1("Song")), id3Frame("WOAR", latin1("http://x")),
                                          id3Frame("COMM", comment), swf::Bytes(20, 0)}));
    const swf::Bytes file = joined({tag, tone(), v1});

    const auto mp3 = readMp3File(file);
    ASSERT_TRUE(mp3);
    EXPECT_EQ(mp3->sampleFrames, 21u * 1152);
    ASSERT_EQ(mp3->id3v2.size(), 2u);
    EXPECT_EQ(mp3->id3v2[0].id, "TIT2");
    EXPECT_EQ(textOf(mp3->id3v2[0]), "Song");
    EXPECT_EQ(mp3->id3v2[1].id, "COMM");
    EXPECT_EQ(textOf(mp3->id3v2[1]), "Nice");
    std::vector<std::string> v1Fields;
    for (const Id3Frame& frame : mp3->id3v1)
        v1Fields.push_back(frame.id + "=" + textOf(frame));
    EXPECT_EQ(v1Fields, (std::vector<std::string>{"TIT2=T", "TRCK=7", "TCON=12"}));
}

TEST(SoundLoadingTest, AHostileTagIsBoundedAndTheFramesAfterItStillCount)
{
    swf::Bytes manyFrames;
    for (int i = 0; i < 1000; ++i)
        manyFrames = joined({manyFrames, id3Frame("TIT2", latin1("x"))});
    struct Case {
        const char* name;
        swf::Bytes tag;
        std::size_t frames;
    };
    const Case cases[] = {
        {"a frame larger than the tag", id3Tag(id3Frame("TIT2", latin1("Song"), 0xFFFFFFF0u)), 0},
        {"a tag cut inside a frame header", id3Tag(swf::Bytes{'T', 'I', 'T'}), 0},
        {"an extended header larger than the tag", id3Tag(swf::Bytes{0x7F, 0xFF, 0xFF, 0xFF}, std::nullopt, 0x40), 0},
        {"a text far too long", id3Tag(id3Frame("TIT2", latin1(std::string(100000, 'a')))), 1},
        {"too many frames", id3Tag(manyFrames), kMaxId3Frames},
        // The frame's size is that of its content before the zero after 0xFF went in.
        {"unsynchronised sync patterns", id3Tag(id3Frame("TIT2", swf::Bytes{0, 0xFF, 0, 0xE0}, 3), std::nullopt, 0x80),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mp3 = readMp3File(joined({c.tag, tone()}));
        ASSERT_TRUE(mp3);
        EXPECT_EQ(mp3->sampleFrames, 21u * 1152);
        ASSERT_EQ(mp3->id3v2.size(), c.frames);
        for (const Id3Frame& frame : mp3->id3v2)
            EXPECT_LE(frame.text.size(), kMaxId3Text);
    }
    // A tag whose declared size runs past the end of the file leaves nothing to play.
    EXPECT_FALSE(readMp3File(joined({id3Tag(id3Frame("TIT2", latin1("Song")), 0x0FFFFFFF), tone()})));
}

}
}
