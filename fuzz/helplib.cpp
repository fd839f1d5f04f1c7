// The help library: the parser, each panel's HTML and its links.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/help/helplibrary.h"

// Input is either refused with a reason or gives at least one panel, and each accepted panel must
// turn into HTML that is not empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HelpLibrary library;
    std::string error;
    if (!ParseHelpLibrary(text, library, error)) {
        if (error.empty()) abort();  // a refusal says why
        return 0;
    }
    if (library.panels.empty()) abort();
    for (const auto& [number, panel] : library.panels) {
        // The map key has to repeat the panel's own number, and 0 is no panel number.
        if (number == 0 || panel.number != number || panel.title.empty()) abort();
        const std::string html = PanelToHtml(panel);
        // The links are dropped; the call only has to survive the text.
        for (const HelpBlock& block : panel.blocks) PanelLinks(block.text);
        if (html.empty()) abort();
    }
    return 0;
}
