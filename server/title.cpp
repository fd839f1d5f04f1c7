// The selected server in the frame's title bar and the task-list entry.
#include <array>
#include <cstdio>

#include "resources/resources.h"
#include "server/server.h"
#include "shell/state.h"

namespace {
constexpr size_t kTitleSize = 100;   // 99 characters and the zero
constexpr uint16_t kHereText = 203;  // "--Hier--"
}  // namespace

void ShowServerInTitle(const std::string& text) {
    const std::string server = text.empty() ? LoadString(kHereText) : text;
    std::array<char, kTitleSize> title{};
    std::snprintf(title.data(), title.size(), titlePattern.c_str(), server.c_str());
    if (frameWindow) SetWindowText(frameWindow, title.data());
    ChangeTaskListEntry(taskListEntry, title.data());
}
