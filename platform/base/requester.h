// The requester configuration: which domain this station belongs to, its
// computer name, the logged-on user, the product root, whether the requester
// is started, the code page, country conventions and the drive table.
// Found at $CORVID_REQUESTER_CONF, else $XDG_CONFIG_HOME/corvid/requester.conf
// (~/.config/corvid/requester.conf); without one, the demo domain's under
// $XDG_DATA_HOME/corvid/demo (~/.local/share/corvid/demo) is used, which the
// start-up creates (EnsureDemoDomain, platform/netservice/domainwriter.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct RequesterConfig {
    std::string path;  // the file it came from
    bool started = true;
    std::string computerName;  // bare, as written (the service reports it in capitals)
    std::string userName;
    std::string productRoot;
    std::string domainDir;
    uint16_t codePage = 437;
    std::optional<int32_t> dateOrder;
    std::optional<char> dateSeparator, timeSeparator;
    std::optional<int32_t> clock;        // 12 or 24
    std::map<char, std::string> drives;  // upper-case letter -> directory
    // Stations reached over the network: upper-case name -> "host:port" of its
    // station service ([stations]); every other station lies in domainDir.
    std::map<std::string, std::string> remoteStations;
    // [tls]: the domain's authority certificate, the user's certificate and key (PEM files).
    std::string authorityFile, certificateFile, keyFile;
    uint32_t stationTimeoutMs = 10000;  // [requester] stationtimeout, seconds: the deadline of a call
    bool valid = false;                  // the file was read and its keys made sense
    std::string problem;                 // what is wrong with it when not valid (English, for logs and tools)
};

// The configuration as the file says now (re-read when the file changes).
RequesterConfig CurrentRequesterConfig();
// Where the configuration is looked for (does not create anything).
std::string RequesterConfigPath();
// The directory of the demo domain: $XDG_DATA_HOME/corvid/demo (~/.local/share/corvid/demo).
std::string DemoDomainDirectory();
// Computer names: 1 to 15 letters, digits or !#$%&'()-.@^_{}~, not dots alone.
bool IsValidComputerName(std::string_view name);
// "host:port" with a port from 1 to 65535 (an IPv6 host in brackets).
bool IsValidStationAddress(std::string_view address);
// User names: 1 to 20 characters, none of them a control character or "/\[]:|<>+=;,?*.
bool IsValidUserName(std::string_view name);
// Reads a configuration file as CurrentRequesterConfig does, without the cache.
RequesterConfig LoadRequesterConfig(const std::string& path);
