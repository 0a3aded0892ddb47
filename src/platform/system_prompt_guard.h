#pragma once

#include <functional>

// The system's own prompts that the application opens (file, folder, save
// and photo dialogs) take the window's focus; the application lock must not
// take that for the user leaving. Whoever cares installs the two calls; a
// guard makes the first when it is made and the second when it goes.
void setSystemPromptHooks(std::function<void()> begin, std::function<void()> end);

class SystemPromptGuard
{
public:
    SystemPromptGuard();
    ~SystemPromptGuard();
    SystemPromptGuard(const SystemPromptGuard &) = delete;
    SystemPromptGuard &operator=(const SystemPromptGuard &) = delete;
};
