/*
 * Passes each lookup straight on, arguments in the same order, and returns the platform's result
 * code unchanged.
 */
#include "services/msglookup.h"

#include "platform/msgfile/msgfile.h"

uint16_t LookUpMessage(const char* const* insertions, uint16_t insertionCount, char* buffer, size_t capacity,
                       uint16_t number, const char* fileName, size_t* textLength) {
    return LookUpMessageText(insertions, insertionCount, buffer, capacity, number, fileName, textLength);
}
