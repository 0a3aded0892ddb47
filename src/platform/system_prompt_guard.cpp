/*
 * Stores two process-wide callbacks for guards to call; an empty one is skipped.
 */
#include "platform/system_prompt_guard.h"

namespace {

std::function<void()> &beginHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &endHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void setSystemPromptHooks(std::function<void()> begin, std::function<void()> end)
{
    beginHook() = std::move(begin);
    endHook() = std::move(end);
}

SystemPromptGuard::SystemPromptGuard()
{
    if (beginHook())
        beginHook()();
}

SystemPromptGuard::~SystemPromptGuard()
{
    // Looked up again here, so if the hooks change during a guard's life, the new end hook runs.
    if (endHook())
        endHook()();
}
