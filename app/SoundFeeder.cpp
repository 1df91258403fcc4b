#include "app/SoundFeeder.h"

CSoundFeeder::CSoundFeeder(std::mutex& lock, std::function<void()> feed)
    : m_lock(lock), m_feed(std::move(feed)), m_thread([this](std::stop_token stop) { Run(stop); })
{
}

void CSoundFeeder::Run(std::stop_token stop)
{
    std::unique_lock guard(m_lock);
    while (!stop.stop_requested()) {
        m_feed();
        // The lock is free while waiting; a stop request ends the wait at once.
        m_wake.wait_for(guard, stop, kPeriod, [] { return false; });
    }
}
