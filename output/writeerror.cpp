// The box that reports a listing that could not be written.
#include <cstdio>
#include <string>

#include "output/listing.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
constexpr uint16_t kWriteErrorTextId = 231;   // "Unerwarteter Fehler %d.  "
constexpr uint16_t kWriteErrorTitleId = 230;  // "Unbekannter Fehler ausgegeben"
constexpr uint16_t kWriteErrorHelpId = 117;
}  // namespace

// Text 231 with the code, then the code's message text; always title 230 and
// help id 117, whatever the lookup chose for the error box.
void ShowWriteErrorBox(uint16_t code) {
    LookUpCodeText(code);
    const std::string pattern = LoadString(kWriteErrorTextId);
    std::snprintf(textBuffer.data(), textBuffer.size(), pattern.c_str(), static_cast<int>(code));
    std::string text(textBuffer.data());
    const size_t room = textBuffer.size() - 1 - text.size();
    text.append(errorText, 0, room);
    ShowMessage(text, kWriteErrorTitleId, kWriteErrorHelpId, STYLE_WARNING);
}
