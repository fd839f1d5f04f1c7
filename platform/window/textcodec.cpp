// Texts at the boundary of the window layer: the program's code page bytes
// to and from Qt's Unicode strings, template texts (UTF-8), mnemonics.
#include <QString>

#include "platform/base/base.h"
#include "platform/window/winprivate.h"

namespace {
// Converts texts between the program's code page bytes, Qt strings and UTF-8 template texts, with
// UTF-8 as the step between code page and Qt. Text whose bytes are all below 0x80 skips the code
// page conversion, which relies on the code page matching ASCII there. The mnemonic functions work
// on Qt strings, so a code page text goes through ToQt first.
bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}
}  // namespace

QString ToQt(std::string_view codePageText) {
    if (IsAscii(codePageText)) {
        return QString::fromLatin1(codePageText.data(), static_cast<qsizetype>(codePageText.size()));
    }
    const std::string utf8 = CodePageToUtf8(codePageText);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view view(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (IsAscii(view)) return std::string(view);
    return Utf8ToCodePage(view);
}

QString FromTemplateText(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

std::string TemplateTextToCodePage(const char* utf8) {
    if (!utf8) return {};
    const std::string_view view(utf8);
    return IsAscii(view) ? std::string(view) : Utf8ToCodePage(view);
}

QString MnemonicToQt(const QString& text) {
    QString result;
    result.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'&') {
            // Qt takes a single '&' as its mnemonic mark, so a literal one is doubled: "~Cut &
            // paste" becomes "&Cut && paste".
            result += QStringLiteral("&&");
        } else if (c == u'~') {
            result += u'&';
        } else {
            result += c;
        }
    }
    return result;
}

QString MnemonicFromQt(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // The pair must be tested first, or "&&" would turn into two marks; a lone '&' at the
            // very end still becomes '~'.
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                result += u'&';
                ++i;
            } else {
                result += u'~';
            }
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string TruncateCodePageText(std::string text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = 0;
    while (end < text.size()) {
        const size_t length = CharLength(text.c_str() + end);
        // Cuts only between whole characters: with two-byte characters and maxBytes 5, end stops
        // at 4. A zero length also stops, since the loop would otherwise never advance.
        if (length == 0 || end + length > maxBytes) break;
        end += length;
    }
    text.resize(end);
    return text;
}
