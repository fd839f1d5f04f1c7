// Wrapping of listing texts at 80 characters.
#include <string>
#include <string_view>

#include "output/output.h"

namespace {
constexpr size_t kListingLineWidth = 80;
}

// Cuts `text` into lines of at most 80 characters, at the last blank of each
// piece where there is one (the blank is dropped), else after 80 characters.
// Every line but the last gets CR LF and `indent` blanks; line breaks the text
// already holds are ordinary characters here.
void WrapListingText(std::string& text, size_t indent) {
    if (text.size() <= kListingLineWidth) return;
    const std::string indentText(indent, ' ');
    std::string result;
    result.reserve(text.size() + (text.size() / 40 + 1) * (2 + indent));
    size_t restStart = 0;
    while (text.size() - restStart > kListingLineWidth) {
        const std::string_view piece(text.data() + restStart, kListingLineWidth);
        const size_t blank = piece.rfind(' ');
        if (blank != std::string_view::npos) {
            result.append(piece.substr(0, blank));
            restStart += blank + 1;
        } else {
            result.append(piece);
            restStart += kListingLineWidth;
        }
        result.append("\r\n");
        result.append(indentText);
    }
    result.append(text, restStart, std::string::npos);
    text = std::move(result);
}
