// Message texts and explanations of error codes, from the network message
// files first and the system message files when the network file lacks the number.
#include <array>
#include <cstring>

#include "errorlog/errorlog.h"
#include "services/msglookup.h"
#include "services/netapi.h"
#include "shell/shell.h"

namespace {
// Looks `number` up in `first`, then in `second` when `first` has no such
// message; a single blank when neither has it. The text is cleaned in place.
void LookUpInPair(uint16_t number, const char* const* insertions, uint16_t insertionCount, char* buffer,
                  size_t bufferSize, const char* first, const char* second) {
    // A lookup writes a terminated text or leaves the buffer as it was, so an
    // empty text and a zero in the last place clear it for the reader.
    buffer[0] = '\0';
    buffer[bufferSize - 1] = '\0';
    size_t length = 0;
    uint16_t result =
        LookUpMessage(insertions, insertionCount, buffer, bufferSize - 1, number, first, &length);
    if (result == ResultCode::MessageNotFound) {
        buffer[0] = '\0';
        result = LookUpMessage(insertions, insertionCount, buffer, bufferSize - 1, number, second, &length);
        if (result == ResultCode::MessageNotFound) {
            buffer[0] = ' ';
            buffer[1] = '\0';
        }
    }
    // Most texts are one line: the cleaning routines change only texts with
    // line ends, tabs or runs of three blanks.
    if (std::strpbrk(buffer, "\r\n\t")) JoinMessageLines(buffer);
    if (std::strstr(buffer, "   ")) SqueezeBlanks(buffer);
}
}  // namespace

void LookUpErrorMessage(uint16_t errorCode, const char* const* insertions, uint16_t insertionCount,
                        std::array<char, 1024>& buffer) {
    if (insertionCount > 9) insertionCount = 9;
    LookUpInPair(errorCode, insertionCount ? insertions : nullptr, insertionCount, buffer.data(), buffer.size(),
                 "NWS.MSG", "KRN001.MSG");
}

void LookUpErrorDescription(uint16_t errorCode, std::array<char, 1024>& buffer) {
    LookUpInPair(errorCode, nullptr, 0, buffer.data(), buffer.size(), "NWSH.MSG", "KRN001H.MSG");
}
