// A private home and requester configuration for test programs that look up
// message texts or country conventions: nothing outside a temporary directory
// is read or written, and the code page and country settings are known.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/base.h"
#include "platform/msgfile/msgfile.h"

namespace testenv {

inline std::filesystem::path& Home() {
    static std::filesystem::path home;
    return home;
}

// Writes a requester configuration with the given code page and [country]
// lines, makes it the active one and re-reads the code page. Each call writes
// a file of its own, so that no cached reading of an earlier one is taken.
inline void UseRequesterConfig(uint16_t codePage, const std::string& countryLines = "") {
    static int serial = 0;
    const std::filesystem::path path = Home() / ("requester-" + std::to_string(++serial) + ".conf");
    std::ofstream(path) << "[requester]\nstarted = yes\ncomputername = WS01\nusername = ADMIN\n"
                        << "domain = domain\ncodepage = " << codePage << "\n[country]\n"
                        << countryLines;
    setenv("CORVID_REQUESTER_CONF", path.c_str(), 1);
    InitDbcsTables();
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        Home() = std::filesystem::temp_directory_path() / ("corvid-texts-" + std::to_string(getpid()));
        std::filesystem::create_directories(Home() / "domain");
        setenv("HOME", Home().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Home() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Home() / "data").c_str(), 1);
        setenv("LC_ALL", "C", 1);
        UseRequesterConfig(437);
    }
    void TearDown() override { std::filesystem::remove_all(Home()); }
};

}  // namespace testenv
