#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "movie/Player.h"
#include "support/MovieTestSupport.h"
#include "support/SwfScriptWriter.h"
#include "support/SwfWriter.h"

namespace movie::test {
namespace {

namespace fs = std::filesystem;
using swf::Bytecode;

constexpr std::uint8_t kActionTrace = 0x26;
constexpr std::uint16_t kExportAssets = 56;
constexpr std::uint16_t kImportAssets2 = 71;
const swf::Color kRed{255, 0, 0, 255};
const swf::Color kWhite{255, 255, 255, 255};

// (id, name) pairs as ExportAssets and ImportAssets list them.
swf::Bytes assetList(const std::vector<std::pair<std::uint16_t, std::string>>& assets)
{
    swf::BitWriter out;
    out.u16(static_cast<std::uint16_t>(assets.size()));
    for (const auto& [id, name] : assets) {
        out.u16(id);
        out.string(name);
    }
    return out.bytes();
}

swf::Bytes importTag(const std::string& url, const std::vector<std::pair<std::uint16_t, std::string>>& assets)
{
    swf::BitWriter out;
    out.string(url);
    out.u8(1);
    out.u8(0);
    out.append(assetList(assets));
    return out.bytes();
}

// Exports "Star": a clip of a 20-pixel red square whose first frame traces. It also asks
// itself for a star, which must not send the loading round for ever.
swf::Bytes library()
{
    swf::Movie movie(100, 100, 12, 8);
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, 400, 400, kRed));
    swf::Timeline star;
    star.placeObject(1, 1);
    swf::script(star, Bytecode().push("star here").op(kActionTrace)).showFrame();
    movie.defineSprite(2, star);
    movie.tag(kExportAssets, assetList({{2, "Star"}}));
    movie.tag(kImportAssets2, importTag("library.swf", {{3, "Star"}}));
    movie.showFrame();
    return movie.finish();
}

// Places the imported star at (40, 40), attaches another at (0, 0), and tries a star from
// outside its folder at (80, 80) and a name the library does not export.
swf::Bytes importer()
{
    swf::Movie movie(120, 120, 12, 8);
    movie.background(kWhite);
    movie.tag(kImportAssets2, importTag("library.swf", {{7, "Star"}, {8, "Ghost"}}));
    movie.tag(kImportAssets2, importTag("../outside.swf", {{9, "Star"}}));
    movie.place({.depth = 1, .character = 7, .matrix = swf::Matrix::translate(800, 800), .name = "star"});
    movie.place({.depth = 2, .character = 9, .matrix = swf::Matrix::translate(1600, 1600), .name = "outside"});
    Bytecode code;
    code.push(5).push("copy").push("Star").callMethod("_root", "", "attachMovie", 3).op(swf::kActionPop);
    code.get("copy").push("_width").op(swf::kActionGetMember).op(kActionTrace);
    code.get("star").push("_width").op(swf::kActionGetMember).op(kActionTrace);
    code.push(6).push("ghost").push("Ghost").callMethod("_root", "", "attachMovie", 3).op(kActionTrace);
    code.get("outside").op(kActionTrace);
    swf::script(movie, code).showFrame();
    return movie.finish();
}

void write(const fs::path& path, const swf::Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ImportAssetsTest, AClipImportedFromASiblingMoviePlacesAttachesAndDrawsWithItsOwnCharacters)
{
    const fs::path base = fs::temp_directory_path() / "import-assets-test";
    fs::remove_all(base);
    fs::create_directories(base / "movie");
    write(base / "movie" / "library.swf", library());
    write(base / "outside.swf", library());
    write(base / "movie" / "main.swf", importer());

    std::vector<std::string> lines;
    Player player;
    player.setTraceHandler([&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_EQ(player.loadFile(base / "movie" / "main.swf"), LoadResult::Ok);
    player.step();
    fs::remove_all(base);

    // The library's shape and script came with the clip, though the importer has no id 1.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "star here"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "20"), 2);
    // A name the library does not export, and a file outside the folder, lend nothing.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "undefined"), 2);
    const Image image = render(player, 120, 120);
    EXPECT_TRUE(near(image.at(50, 50), kRed)) << image.at(50, 50);
    EXPECT_TRUE(near(image.at(10, 10), kRed)) << image.at(10, 10);
    EXPECT_TRUE(near(image.at(90, 90), kWhite)) << image.at(90, 90);
}

}
}
