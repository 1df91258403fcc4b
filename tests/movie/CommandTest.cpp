#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SwfScriptWriter.h"
#include "support/MovieTestSupport.h"

namespace movie::test {
namespace {

// getURL("FSCommand:<command>", arguments), as fscommand() compiles.
swf::Bytecode fscommand(const std::string& command, const std::string& arguments)
{
    swf::Bytes payload;
    for (const std::string& text : {"FSCommand:" + command, arguments}) {
        payload.insert(payload.end(), text.begin(), text.end());
        payload.push_back(0);
    }
    swf::Bytecode code;
    code.op(0x83, payload);
    return code;
}

TEST(CommandTest, TheHostHearsCommandsButNoProgramStartsAndQuitStopsTheMovie)
{
    swf::Movie movie(50, 50);
    swf::script(movie, fscommand("exec", "calc.exe").append(fscommand("fullscreen", "true")));
    movie.showFrame();
    swf::script(movie, fscommand("QUIT", ""));
    movie.showFrame().showFrame().showFrame();
    Player player;
    std::vector<std::pair<std::string, std::string>> heard;
    player.setCommandHandler([&](std::string_view command, std::string_view arguments) {
        heard.emplace_back(command, arguments);
    });
    ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{{"fullscreen", "true"}}));
    EXPECT_FALSE(player.quit());
    player.step();
    EXPECT_TRUE(player.quit());
    EXPECT_FALSE(player.isPlaying());
    // Neither frames nor the pointer move it on; a new movie plays again.
    player.step();
    EXPECT_FALSE(player.mouseDown());
    EXPECT_EQ(player.currentFrame(), 1);
    ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
    EXPECT_FALSE(player.quit());
    EXPECT_TRUE(player.isPlaying());
}

}
}
