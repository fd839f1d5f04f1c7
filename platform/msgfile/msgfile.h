// Message files: texts of the system and of the network software by number.
//
// A message file is UTF-8 text in a format of our own (messages/README.md):
//
//   CORVID-MSG 1 UTF-8
//   # comment
//   2138:
//   Der Requester ist nicht gestartet.
//
//   Starten Sie ihn mit ...
//
// The first line names the format, its version and the source encoding. A line
// "NNNN:" (a message number 0-65535 and a colon, nothing else) starts a
// message; the lines after it, up to the next such line, are its text. Lines
// whose first character is '#' are comments. Empty lines inside a message are
// kept (they separate paragraphs); empty lines at its start and end are not.
// Trailing blanks and tabs of a line are dropped. "%1".."%9" are insertion
// points; any other '%' stands for itself.
//
// A looked-up text comes back in the active code page, its lines joined with
// CR LF (none after the last line), the insertion points filled with the
// insertion texts (a missing insertion gives the empty text; insertion texts
// are copied as they are, already in the active code page).
//
// Files are found in the message directory: <directory of the running
// program>/../share/corvid, else the installed data directory. Each file is
// parsed once per process, on first use, and answered from memory; lookups are
// safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Result codes of a lookup besides 0 (found).
enum : uint16_t {
    MSGFILE_FILE_NOT_FOUND = 2,  // no such message file
    MSGFILE_READ_FAULT = 30,     // the file exists but cannot be read
    MSGFILE_BAD_FORMAT = 13,     // the file is not a valid message file
    MSGFILE_BAD_PARAMETER = 87,  // more than 9 insertions, a null buffer, a name with a path, ...
    MSGFILE_TOO_LONG = 122,      // the text and its terminating zero do not fit the capacity
    MSGFILE_NOT_FOUND = 317,     // the file holds no message with that number
};

// Looks up message `number` in the message file `fileName` (a bare name such
// as "NWS.MSG"). On success writes the text and a terminating zero into
// `buffer` (at most `capacity` bytes in all), stores the text length (without
// the zero) in `*textLength` and returns 0. On any failure the buffer is left
// untouched; for MSGFILE_TOO_LONG `*textLength` receives the length the text
// would have, otherwise 0. `textLength` may be null.
uint16_t LookUpMessageText(const char* const* insertions, uint16_t insertionCount, char* buffer,
                           size_t capacity, uint16_t number, const char* fileName, size_t* textLength);

// The message numbers a file holds, ascending; returns 0 or the file's error.
uint16_t ListMessageNumbers(const char* fileName, std::vector<uint16_t>& numbers);

// The directory the files are taken from (test hook). An empty path restores
// the default search. Files parsed before stay in memory but are no longer used.
void SetMessageFileDirectory(const std::string& path);
