#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>

#include "app/SoundFeeder.h"

namespace {

// The feeder feeds on its own while the owner's thread is busy, never while the owner holds the
// lock (as it does to change what is fed), and not at all once it is gone.
TEST(SoundFeeder, FeedsOnItsOwnNeverInsideTheOwnersLockAndStopsWithIt)
{
    std::mutex lock;
    std::atomic<bool> ownerInside = false;
    std::atomic<int> feeds = 0;
    std::atomic<int> overlaps = 0;
    {
        CSoundFeeder feeder(lock, [&] {
            Sleep(2);
            overlaps += ownerInside ? 1 : 0;
            ++feeds;
        });
        Sleep(200);
        EXPECT_GE(feeds.load(), 5);
        for (int change = 0; change < 20; ++change) {
            const std::scoped_lock held(lock);
            ownerInside = true;
            Sleep(5);
            ownerInside = false;
        }
    }
    EXPECT_EQ(overlaps.load(), 0);
    const int atEnd = feeds.load();
    Sleep(50);
    EXPECT_EQ(feeds.load(), atEnd);
}

}
