// The system's message-file lookup as the application calls it: a message by
// number from a named message file ("NWS.MSG", "NWSH.MSG", "KRN001.MSG",
// "KRN001H.MSG"), with insertion texts for %1..%9. The text comes back in the
// active code page with the file's line ends (CR LF between lines, none after
// the last) and a terminating zero. Returns 0 when found, 317 when the file has
// no such number, another code when the text is not available: 2 file missing,
// 122 text and zero longer than the capacity, 87 bad arguments, 13 damaged
// file. A failed lookup writes nothing. The calls go to platform/msgfile.
#pragma once

#include <cstddef>
#include <cstdint>

uint16_t LookUpMessage(const char* const* insertions, uint16_t insertionCount, char* buffer,
                       size_t capacity, uint16_t number, const char* fileName,
                       size_t* textLength);
