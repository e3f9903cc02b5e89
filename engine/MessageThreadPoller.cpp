/*
 * On each timer tick, runs the callback once if any request arrived since the last tick; the
 * exchange also clears the flag.
 */
#include "engine/MessageThreadPoller.h"

namespace zarnok::rt
{
MessageThreadPoller::MessageThreadPoller (std::function<void()> callbackToRun)
    : callback (std::move (callbackToRun))
{
}

MessageThreadPoller::~MessageThreadPoller()
{
    stopTimer();
    clear();
    callback = nullptr;
}

void MessageThreadPoller::timerCallback()
{
    if (pending.exchange (false, std::memory_order_acq_rel) && callback)
        callback();
}
} // namespace zarnok::rt
