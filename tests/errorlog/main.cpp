// The error log tests run in a temporary home with their own requester
// configuration, on the offscreen window platform.
#include <gtest/gtest.h>

#include <cstdlib>

#include "environment.h"
#include "platform/help/help.h"
#include "platform/msgfile/msgfile.h"

namespace {
// Prepares the process for the error log tests and forwards each opened dialog to whichever hook
// the running test has set, if there is one. The scratch directories, environment variables and
// station files are in place before the window system starts, and the scratch home is removed
// after the last test.
void DialogOpened(WinHandle dialog, uint16_t templateId) {
    if (errorlogtest::onDialogOpened) errorlogtest::onDialogOpened(dialog, templateId);
}
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::string home = errorlogtest::TestHome().string();
    std::filesystem::create_directories(errorlogtest::DomainDir());
    std::filesystem::create_directories(errorlogtest::TestHome() / "root" / "NWSPROG");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    const std::filesystem::path runtime = errorlogtest::TestHome() / "runtime";
    std::filesystem::create_directories(runtime);
    // The XDG convention wants the runtime directory accessible to its owner only.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("CORVID_REQUESTER_CONF", (home + "/requester.conf").c_str(), 1);
    // The 0 keeps a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    errorlogtest::WriteRequesterConfig();
    errorlogtest::WriteStation({});
    SetMessageFileDirectory(CORVID_DATA_DIR);
    SetHelpSearchPath(CORVID_DATA_DIR);
    if (!InitWindowSystem(argc, argv)) return 2;
    SetDialogOpenedHook(DialogOpened);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    // With the error code argument, a failed removal does not throw and the test result is still
    // returned.
    std::filesystem::remove_all(errorlogtest::TestHome(), ignored);
    return result;
}
