// Inside the output subsystem: where a listing goes, the log-directory rule
// and the write error box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Receives the bytes of one listing. The first failure is kept: later writes
// are dropped, and Finish reports it. Nothing reaches a regular file unless
// every byte was written.
class ListingSink {
public:
    virtual ~ListingSink() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Delivers what was written and releases the target; 0 or the first error.
    virtual uint16_t Finish() = 0;
};

// Opens the target of a listing: a print spooler port (LPT1-LPT3, PRN, a queue
// of the spooler), a device, or a file (created, or replaced once the listing
// is complete). Returns 0 and the sink, or the error code of the open.
uint16_t OpenListingSink(const std::string& fileName, std::unique_ptr<ListingSink>& sink);

// The current directory moves to the "logs" directory beside an "nwsprog"
// directory in its path. Returns the error of the directory query, else 0.
uint16_t ApplyLogDirectoryRule();
// Position of the first "nwsprog" in `path` (exact bytes, double-byte
// characters taken as units), or npos.
size_t FindProductDirectory(std::string_view path);

// Print spooler (printer.cpp).
// True when `name` is a printer port of the spooler; `queue` is then the
// queue to print on, empty for the default printer.
bool IsSpoolerPort(const std::string& name, std::string& queue);
// Starts the spooler's print command for `queue`; 0 and the sink, or an error code.
uint16_t OpenSpoolerSink(const std::string& queue, std::unique_ptr<ListingSink>& sink);

// The box for a failed listing: text 231 with the code and the code's text.
void ShowWriteErrorBox(uint16_t code);
