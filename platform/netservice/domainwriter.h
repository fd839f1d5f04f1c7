// Writes a domain of stations with realistic logs and the requester
// configuration that uses it: the demo domain, and fixtures for tests.
//
//   DIR/requester.conf      domain = . (the stations lie in DIR), productroot = product
//   DIR/product/NWSPROG     the product's program directory
//   DIR/ADMINPC             this station: server started, ADMIN administrator
//   DIR/SERVER1             server, ADMIN administrator
//   DIR/SERVER2             server, ADMIN a plain user
//   DIR/SERVER3             server, no entry for ADMIN
//   DIR/BIGSERVER           the central archive server: a large audit log of the
//                           whole company's users, deep file paths, several files
//                           per session; ADMIN administrator
//   DIR/SONDERFALL          server whose logs hold the edge cases (clocks of 1970,
//                           1975, 1980, missing names, unknown types and codes)
//   DIR/WORKSTN1            workstation without server service, error log only
//
// The output depends only on the options: the same seed and end time give the same bytes.
#pragma once

#include <cstdint>
#include <string>

struct DomainOptions {
    uint64_t seed = 1;
    uint32_t auditEntries = 1500;       // audit log of each station except BIGSERVER
    uint32_t errorEntries = 250;        // error log of each station
    uint32_t bigAuditEntries = 100000;  // audit log of BIGSERVER
    int64_t endTime = -1;               // newest entries shortly before this (seconds since 1970);
                                        // -1: the start of the current day (UTC)
};

// Creates DIR (and its parents) when missing and writes the domain into it,
// replacing the files it writes (a log that is replaced gets a new generation).
// Returns 0 or a system error code, with `problem` naming the path and the
// reason in words.
uint16_t WriteDomain(const std::string& dir, const DomainOptions& options, std::string& problem);

// Creates the demo domain when no requester configuration exists (and none is
// named by CORVID_REQUESTER_CONF); false when it cannot, or when the named one
// is missing.
bool EnsureDemoDomain();
