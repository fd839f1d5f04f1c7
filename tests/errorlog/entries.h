// Builds error entries and blocks for the decoder tests, and runs the decoder
// over them with a detached record store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "platform/window/recordstore.h"
#include "shell/shell.h"
#include "shell/state.h"

// Entries are written with designated initializers that name only the fields a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

struct EntrySpec {
    uint32_t time = 820454400;  // 1 January 1996, 00:00:00
    std::string program = "SERVER";
    uint16_t code = 2103;
    std::vector<std::string> strings;
    std::vector<uint8_t> data;
    std::optional<uint16_t> dataOffset;   // default: right after the strings
    std::optional<uint16_t> stringCount;  // default: strings.size()
    std::optional<uint16_t> length;       // default: the true length
};

inline void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline std::vector<uint8_t> BuildEntry(const EntrySpec& desc) {
    std::vector<uint8_t> bytes(30, 0);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(desc.time >> (8 * i));
    PutU16(bytes, 8, desc.code);
    // copy_n, not memcpy: an empty program name may have no data pointer at all.
    std::copy_n(desc.program.begin(), std::min<size_t>(desc.program.size(), 16), bytes.begin() + 10);
    for (const std::string& s : desc.strings) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    const uint16_t dataOffset = static_cast<uint16_t>(bytes.size());
    bytes.insert(bytes.end(), desc.data.begin(), desc.data.end());
    bytes.push_back(0xAB);  // trailer
    bytes.push_back(0xCD);
    PutU16(bytes, 0, desc.length.value_or(static_cast<uint16_t>(bytes.size())));
    PutU16(bytes, 26, desc.dataOffset.value_or(dataOffset));
    PutU16(bytes, 28, desc.stringCount.value_or(static_cast<uint16_t>(desc.strings.size())));
    return bytes;
}

inline std::vector<uint8_t> BuildBlock(const std::vector<EntrySpec>& specs) {
    std::vector<uint8_t> block;
    for (const EntrySpec& desc : specs) {
        const std::vector<uint8_t> entry = BuildEntry(desc);
        block.insert(block.end(), entry.begin(), entry.end());
    }
    return block;
}

// A detached store with a read buffer; each Decode puts one block into the
// buffer as the reader thread would and runs the decoder.
class DecoderRun {
public:
    DecoderRun()
        : previousStore_(detachedStore), buffer_(static_cast<uint8_t*>(std::calloc(kReadBufferSize, 1))) {
        detachedStore = &store;
        readState = ReadState{};
        readState.readBuffer = buffer_;
        progressDialog = nullptr;
    }
    ~DecoderRun() {
        if (readState.readBuffer == buffer_) readState.readBuffer = nullptr;
        std::free(buffer_);
        detachedStore = previousStore_;
    }
    DecoderRun(const DecoderRun&) = delete;
    DecoderRun& operator=(const DecoderRun&) = delete;

    uint16_t Decode(const std::vector<uint8_t>& block, bool first) {
        readState.readBuffer = buffer_;
        std::memset(buffer_, 0, kReadBufferSize);
        std::memcpy(buffer_, block.data(), std::min(block.size(), kReadBufferSize));
        readState.bytesRead = static_cast<uint32_t>(block.size());
        readState.firstBlock = first;
        return DecodeReadBuffer(DecodeErrorBlock);
    }
    const ErrorRecord& Record(uint32_t position) const { return *AsErrorRecord(store.At(position)); }
    RecordStore store;

private:
    RecordStore* previousStore_;
    uint8_t* buffer_;
};

inline std::string Text(const char* text) { return text ? std::string(text) : std::string("<null>"); }
