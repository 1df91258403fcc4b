#include "movie/display/ScriptHost.h"

#include "movie/display/Playhead.h"

namespace movie {

void runScript(RunContext& context, Playhead& timeline, std::span<const std::uint8_t> code)
{
    if (context.scripts)
        context.scripts->runActions(context, timeline, code);
    runQueuedScripts(context);
}

void runQueuedScripts(RunContext& context)
{
    if (context.runningScripts)
        return;
    context.runningScripts = true;
    while (!context.eventsFirst.empty() || !context.scriptQueue.empty()) {
        auto& queue = context.eventsFirst.empty() ? context.scriptQueue : context.eventsFirst;
        const QueuedScripts next = queue.front();
        queue.pop_front();
        if (next.eventClip) {
            context.chain = next.chain;
            next.eventClip->runClipEvent(context, next.event);
        } else if (const auto timeline = next.timeline.lock()) {
            context.chain = next.chain;
            timeline->runFrameScripts(context, next.frame, next.initOnly, next.script);
        }
    }
    context.runningScripts = false;
    context.chain = 0;
}

}
