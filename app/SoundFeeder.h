#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

// Calls `feed` every few milliseconds from a thread of its own, with the owner's lock held,
// until it goes: the sound device stays fed while the window's thread is busy (under Wine,
// hiding a window can hold it for two seconds). Whatever `feed` reads, the owner changes only
// with that lock held, and never destroys the feeder while holding it.
class CSoundFeeder {
public:
    static constexpr std::chrono::milliseconds kPeriod{10};

    CSoundFeeder(std::mutex& lock, std::function<void()> feed);
    CSoundFeeder(const CSoundFeeder&) = delete;
    CSoundFeeder& operator=(const CSoundFeeder&) = delete;

private:
    void Run(std::stop_token stop);

    std::mutex& m_lock;
    std::function<void()> m_feed;
    std::condition_variable_any m_wake;
    // Last: it starts once the rest is ready, and is stopped and joined before the rest goes.
    std::jthread m_thread;
};
