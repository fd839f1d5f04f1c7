// Code pages: the active one from the requester configuration, the lead-byte
// ranges of the double-byte code pages, and conversion to and from UTF-8
// through iconv (one converter per thread and direction, kept open).
#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "platform/base/base.h"
#include "platform/base/requester.h"

namespace {

std::atomic<uint16_t> g_codePage{0};  // 0: not yet read from the configuration

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// The iconv converter between a code page and UTF-8, or null when iconv knows
// no such code page.
Converter* ConverterFor(uint16_t codePage, bool toUtf8) {
    thread_local std::map<std::pair<uint16_t, bool>, std::unique_ptr<Converter>> converters;
    auto& slot = converters[{codePage, toUtf8}];
    if (!slot) {
        for (const char* prefix : {"CP", "IBM"}) {
            char name[16];
            std::snprintf(name, sizeof name, "%s%u", prefix, static_cast<unsigned>(codePage));
            slot = toUtf8 ? std::make_unique<Converter>("UTF-8", name)
                          : std::make_unique<Converter>(name, "UTF-8");
            if (slot->ok()) break;
        }
    }
    return slot->ok() ? slot.get() : nullptr;
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0xC2) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 1;
}

// Runs iconv over `text`; a character that cannot be converted becomes '?'
// and is skipped as a unit (`unitLength` tells how long it is).
template <typename UnitLength>
std::string Convert(Converter* converter, std::string_view text, UnitLength unitLength) {
    std::string out;
    out.resize(text.size() * 3 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t written = 0;
    iconv(converter->get(), nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        size_t outLeft = out.size() - written;
        size_t result = iconv(converter->get(), &in, &inLeft, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (result != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // EILSEQ or EINVAL: an unconvertible or incomplete character.
        if (written + 1 > out.size()) out.resize(out.size() * 2 + 16);
        out[written++] = '?';
        size_t skip = unitLength(reinterpret_cast<const unsigned char*>(in), inLeft);
        in += skip;
        inLeft -= skip;
        iconv(converter->get(), nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(written);
    return out;
}

}  // namespace

uint16_t ActiveCodePage() {
    uint16_t codePage = g_codePage.load(std::memory_order_relaxed);
    if (codePage == 0) {
        InitDbcsTables();
        codePage = g_codePage.load(std::memory_order_relaxed);
    }
    return codePage;
}

// The code page is taken once per process (as the system fixes it when a
// process starts); a later call re-reads the configuration.
void InitDbcsTables() {
    RequesterConfig config = CurrentRequesterConfig();
    g_codePage.store(config.valid && config.codePage != 0 ? config.codePage : 437);
}

bool IsDbcsLeadByte(unsigned char byte, uint16_t codePage) {
    switch (codePage) {
        case 932:
            return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 936:
        case 949:
        case 950:
            return byte >= 0x81 && byte <= 0xFE;
        default:
            return false;
    }
}

bool IsDbcsLeadByte(unsigned char byte) { return IsDbcsLeadByte(byte, ActiveCodePage()); }

size_t CharLength(const char* text) {
    if (text && IsDbcsLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0') return 2;
    return 1;
}

std::string CodePageToUtf8(std::string_view text, uint16_t codePage) {
    if (IsAscii(text)) return std::string(text);
    Converter* converter = ConverterFor(codePage, true);
    auto unit = [codePage](const unsigned char* p, size_t left) -> size_t {
        return (left >= 2 && IsDbcsLeadByte(p[0], codePage)) ? 2 : 1;
    };
    if (!converter) {
        std::string out(text);
        for (char& c : out) {
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        }
        return out;
    }
    return Convert(converter, text, unit);
}

std::string Utf8ToCodePage(std::string_view text, uint16_t codePage) {
    if (IsAscii(text)) return std::string(text);
    Converter* converter = ConverterFor(codePage, false);
    auto unit = [](const unsigned char* p, size_t left) -> size_t {
        size_t length = Utf8SequenceLength(p[0]);
        return length <= left ? length : left;
    };
    if (!converter) {
        std::string out;
        for (size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            out += c < 0x80 ? static_cast<char>(c) : '?';
            i += unit(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i);
        }
        return out;
    }
    return Convert(converter, text, unit);
}

std::string CodePageToUtf8(std::string_view text) { return CodePageToUtf8(text, ActiveCodePage()); }
std::string Utf8ToCodePage(std::string_view text) { return Utf8ToCodePage(text, ActiveCodePage()); }
