// The private environment of the error log tests: a temporary home with a
// requester configuration (German date and time conventions) whose domain has
// one station, the window system on the offscreen platform, our message files
// and help library, and a hook that lets a test drive a modal dialog.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "scratchdir.h"

namespace errorlogtest {

inline const std::filesystem::path& TestHome() {
    static const std::filesystem::path home =
        testing_support::ProcessScratchDirectory() / "errorlog";
    return home;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

constexpr const char* kStation = "ADMINPC";
inline std::filesystem::path DomainDir() { return TestHome() / "domain"; }

// This station, logged on as an administrator, with German conventions.
inline void WriteRequesterConfig(int codePage = 437) {
    WriteFile(TestHome() / "requester.conf.new",
              "[requester]\nstarted = yes\ncomputername = " + std::string(kStation) +
                  "\nusername = ADMIN\nproductroot = " + (TestHome() / "root").string() +
                  "\ndomain = " + DomainDir().string() + "\ncodepage = " + std::to_string(codePage) +
                  "\n[country]\ndateorder = 1\ndateseparator = .\ntimeseparator = :\nclock = 24\n");
    std::filesystem::rename(TestHome() / "requester.conf.new", TestHome() / "requester.conf");
}

// The station's settings and its error log, entries end to end.
inline void WriteStation(const std::vector<uint8_t>& errorLog) {
    const std::filesystem::path station = DomainDir() / kStation;
    WriteFile(station / "station.conf",
              "[station]\ncomment = Testserver\nmaxerrorlog = 32767\nmaxauditlog = 64\n"
              "[services]\nserver = started\npeer = absent\n[users]\nADMIN = 2\n");
    WriteFile(station / "error.log", std::string(errorLog.begin(), errorLog.end()));
}

// Called for every modal dialog that opens (after its creation message).
inline std::function<void(WinHandle dialog, uint16_t templateId)> onDialogOpened;

}  // namespace errorlogtest
