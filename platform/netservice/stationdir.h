// Stations as directories of a domain directory on this machine: one
// directory per station, named by its computer name in capitals, holding
// station.conf and the logs of logfile.h.
//
// station.conf:
//   [station]   comment = text; maxerrorlog, maxauditlog = KB (1-65535)
//   [services]  server, peer = absent | stopped | starting | started
//   [users]     name = privilege level 0, 1 or 2
#pragma once

#include <memory>
#include <string>

#include "platform/netservice/backend.h"

namespace netservice {

// Reads station.conf of a station directory (kept until the file changes).
// Returns 0, 53 when the directory or its station.conf cannot be read, or
// 2131 when station.conf is not valid; `problem` says what is wrong.
uint16_t LoadStationSettings(const std::string& stationDir, StationSettings& settings,
                             std::string* problem = nullptr);
// The settings of station.conf text: 0, or 2131 with `problem` saying what is wrong.
uint16_t ParseStationSettings(const std::string& stationDir, const std::string& text, StationSettings& settings,
                              std::string& problem);
// The settings as station.conf text.
std::string StationConfText(const StationSettings& settings);
// station.conf text `text` with one maximum log size changed in place and
// every other byte kept. 0, 87 for a size of 0, or 2131 (with `problem`)
// when the text is not valid or the change would alter how anything else in
// it reads (a line grown past the limit, a value that runs on).
uint16_t RewriteMaxLogSize(const std::string& stationDir, const std::string& text, LogId log, uint16_t kilobytes,
                           std::string& rewritten, std::string& problem);
// Changes one maximum log size in station.conf as RewriteMaxLogSize does and
// replaces the file atomically; on any refusal the file stays as it was.
uint16_t SaveMaxLogSize(const std::string& stationDir, LogId log, uint16_t kilobytes);

// The domain backend over a domain directory.
std::unique_ptr<DomainBackend> OpenDirectoryDomain(const std::string& domainDir);

}  // namespace netservice
