/*
 * Prepares a scratch directory, points the environment into it and starts the window system there.
 * EnsureWindowSystem does this once, in that order, so that the environment and a first
 * configuration are in place before the start. WriteRequesterConfig builds its path from the
 * directory chosen there and so has to be called after it.
 */
#include "windowtest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scratchdir.h"

namespace {
std::string g_directory;
}

std::string TestDirectory() { return g_directory; }

void WriteRequesterConfig(const std::string& countryLines, int codePage) {
    std::ofstream file(g_directory + "/requester.conf", std::ios::trunc);
    file << "[requester]\ncomputername = TESTSTATION\nusername = tester\ndomain = " << g_directory
         << "/domain\ncodepage = " << codePage << "\n";
    if (!countryLines.empty()) file << "[country]\n" << countryLines << "\n";
}

void EnsureWindowSystem() {
    // The directory name doubles as the mark that the set-up has run.
    if (!g_directory.empty()) return;
    g_directory = (testing_support::ProcessScratchDirectory() / "window").string();
    std::filesystem::create_directories(g_directory);
    // Also Qt's runtime directory, which it uses only when no one else may enter.
    std::filesystem::permissions(g_directory, std::filesystem::perms::owner_all);
    setenv("HOME", g_directory.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_directory + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_directory + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", g_directory.c_str(), 1);
    setenv("CORVID_REQUESTER_CONF", (g_directory + "/requester.conf").c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    WriteRequesterConfig("dateorder = 1\ndateseparator = .\ntimeseparator = :\nclock = 24");
    // Static because Qt keeps referring to argc and argv as long as the application object lives.
    static int argc = 1;
    static char name[] = "test_window";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(InitWindowSystem(argc, argv));
}
