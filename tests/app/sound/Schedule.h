#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "SinkRecording.h"

// Runs `everyTick` on every tick and each step once its time has come, counted from the first
// tick on which `ready` holds, while any message loop of the thread runs (a modal one included).
class Schedule {
public:
    struct Step {
        double atMs = 0;
        std::function<void()> action;
    };

    Schedule(std::function<bool()> ready, std::vector<Step> steps, std::function<void()> everyTick)
        : m_ready(std::move(ready)), m_steps(std::move(steps)), m_everyTick(std::move(everyTick))
    {
        s_current = this;
        m_timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &Schedule::Tick);
    }
    ~Schedule()
    {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        Schedule* self = s_current;
        if (self == nullptr)
            return;
        self->m_everyTick();
        if (self->m_startMs < 0 && !self->m_ready())
            return;
        if (self->m_startMs < 0)
            self->m_startMs = NowMs();
        // Counted before it runs: a step that opens a message loop must not run again from it.
        if (self->m_next < self->m_steps.size() && NowMs() - self->m_startMs >= self->m_steps[self->m_next].atMs)
            self->m_steps[self->m_next++].action();
    }

    static inline Schedule* s_current = nullptr;
    std::function<bool()> m_ready;
    std::vector<Step> m_steps;
    std::function<void()> m_everyTick;
    size_t m_next = 0;
    double m_startMs = -1;
    UINT_PTR m_timer = 0;
};
