// Printing through the print spooler, with stand-ins for its commands early on
// the PATH that record their arguments and input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audit/audit.h"
#include "errorlog/errorlog.h"
#include "output/output.h"
#include "platform/base/base.h"
#include "shell/state.h"
#include "tests/output/environment.h"
#include "tests/output/records.h"

namespace fs = std::filesystem;
using namespace outputtest;

namespace {

// Each test works in a directory of its own, named after the test, with `bin` for the scripts and
// `work` as the current directory. The listing code thus finds these scripts before any real lp or
// lpstat, and a listing written under a bare name lands in `work`. The scripts leave their
// arguments and input as files one level above it, where no listing can be mistaken for them.
class Spooler : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = TestHome() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        bin_ = directory_ / "bin";
        fs::create_directories(bin_);
        fs::create_directories(directory_ / "work");
        fs::current_path(directory_ / "work");
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        savedPath_ = getenv("PATH") ? getenv("PATH") : "";
        // The old PATH stays behind `bin` because the scripts call cat, which is a program of the
        // system.
        setenv("PATH", (bin_.string() + ":" + savedPath_).c_str(), 1);
        InstallLp("cat > \"" + (directory_ / "input").string() + "\"\nexit 0\n");
        InstallLpstat();
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        // Steps out of `work` before it is deleted, so the process is not left in a directory that
        // no longer exists.
        fs::current_path(TestHome());
        fs::remove_all(directory_);
    }

    // The shell line and the execute permission are both needed for the script to be started by
    // its bare name through the PATH.
    static void InstallScript(const fs::path& path, const std::string& body) {
        WriteBytes(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
    }
    // The stand-in print command records its arguments, one a line, then runs `rest`.
    void InstallLp(const std::string& rest) {
        // The redirection belongs to the whole loop, so `args` is created even when there are no
        // arguments. An empty file therefore means a call without arguments, and a missing one
        // means no call.
        InstallScript(bin_ / "lp", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                       (directory_ / "args").string() + "\"\n" + rest);
    }
    // Two queues; every call is counted.
    void InstallLpstat() {
        // Appends one line for each call, so two calls with -e leave "-e\n-e\n". With another
        // first argument it fails and names no queue.
        InstallScript(bin_ / "lpstat", "echo \"$@\" >> \"" + (directory_ / "lpstat-calls").string() +
                                           "\"\n[ \"$1\" = -e ] || exit 1\nprintf 'Office\\nLabels\\n'\n");
    }
    bool LpRan() const { return fs::exists(directory_ / "args"); }
    std::string LpArguments() const { return ReadBytes(directory_ / "args"); }
    std::string LpInput() const { return ReadBytes(directory_ / "input"); }

    fs::path directory_, bin_;
    std::string savedPath_;
    CurrentDirectoryGuard currentDirectory_;
    DetachedView view_;
};

TEST_F(Spooler, PrinterPortsGoToTheDefaultPrinter) {
    view_.Fill(AuditRecords());
    for (const char* port : {"LPT1", "lpt2", "Lpt3", "PRN", "prn", "LPT1:"}) {
        // Removes the trace of the previous port; otherwise LpRan would hold for this one without
        // a new call.
        fs::remove(directory_ / "args");
        EXPECT_EQ(WriteAuditListing(ViewStore(), port), 0) << port;
        ASSERT_TRUE(LpRan()) << port;
        EXPECT_EQ(LpArguments(), "") << port;
        EXPECT_EQ(LpInput(), CodePageToUtf8(AuditListing())) << port;  // the spooler takes UTF-8
        EXPECT_FALSE(fs::exists(directory_ / "work" / port)) << port;
    }
    EXPECT_FALSE(fs::exists(directory_ / "lpstat-calls")) << "the ports need no queue list";
}

TEST_F(Spooler, AQueueOfTheSpoolerGetsTheListing) {
    view_.Fill(ErrorRecords());
    // The queue is found although the case differs, and lp must get the spelling of the queue
    // list, "Office".
    EXPECT_EQ(WriteErrorListing(ViewStore(), "office"), 0);
    EXPECT_EQ(LpArguments(), "-d\nOffice\n");
    EXPECT_EQ(LpInput(), ErrorListing());
    EXPECT_EQ(ReadBytes(directory_ / "lpstat-calls"), "-e\n");
}

TEST_F(Spooler, OtherNamesAreFiles) {
    view_.Fill(ErrorRecords());
    // LPT4 lies just past the ports that go to the printer, "-d" looks like an option of lp, and
    // "sub/Office" ends in the name of a real queue. All of them must still become files.
    for (const char* name : {"LPT4", "Drucker", "-d", "sub/Office"}) {
        fs::create_directories(directory_ / "work" / "sub");
        EXPECT_EQ(WriteErrorListing(ViewStore(), name), 0) << name;
        EXPECT_EQ(ReadBytes(directory_ / "work" / name), ErrorListing()) << name;
    }
    EXPECT_FALSE(LpRan());
    EXPECT_EQ(ReadBytes(directory_ / "lpstat-calls"), "-e\n-e\n") << "only bare names are looked up";
}

TEST_F(Spooler, WithoutAQueueListBareNamesAreFiles) {
    fs::remove(bin_ / "lpstat");
    // Without the rest of the PATH, an lpstat installed on the system cannot take the place of the
    // removed script. The lp script stays, so LpRan would show a wrong choice.
    setenv("PATH", bin_.c_str(), 1);
    view_.Fill(ErrorRecords());
    EXPECT_EQ(WriteErrorListing(ViewStore(), "Office"), 0);
    EXPECT_EQ(ReadBytes(directory_ / "work" / "Office"), ErrorListing());
    EXPECT_FALSE(LpRan());
}

TEST_F(Spooler, TheSpoolerGetsTheTextInUtf8) {
    // The bytes 0x94 and 0xE1 are ö and ß in the code page. The literal is split before the "e"
    // because that is a hex digit and would be read as part of the escape.
    view_.Fill(std::vector<AuditFixture>{{"ADMIN", "WKS01", 1, kChristmas95,
                                          "Gr\x94\xE1"
                                          "e"}});
    EXPECT_EQ(WriteAuditListing(ViewStore(), "LPT1"), 0);
    EXPECT_NE(LpInput().find("Größe\r\n"), std::string::npos);
    EXPECT_EQ(LpInput().find('\x94'), std::string::npos);
}

TEST_F(Spooler, AFailingPrintCommandIsReported) {
    // The script reads all its input first, so the failure can come only from its exit status.
    InstallLp("cat > /dev/null\nexit 1\n");
    view_.Fill(ErrorRecords());
    EXPECT_EQ(WriteErrorListing(ViewStore(), "LPT1"), 31);
    EXPECT_EQ(WriteErrorListing(ViewStore(), "Labels"), 31);
}

TEST_F(Spooler, AMissingPrintCommandIsReported) {
    fs::remove(bin_ / "lp");
    // Only lp is gone: lpstat still names Office as a queue, so the error must be returned instead
    // of falling back to a file of that name.
    setenv("PATH", bin_.c_str(), 1);
    view_.Fill(ErrorRecords());
    EXPECT_EQ(WriteErrorListing(ViewStore(), "LPT1"), 2);
    EXPECT_EQ(WriteErrorListing(ViewStore(), "Office"), 2);
    EXPECT_FALSE(fs::exists(directory_ / "work" / "Office"));
}

// A print command that ends without reading: the listing cannot be delivered,
// which is reported, and the program goes on.
TEST_F(Spooler, APrintCommandThatStopsReadingIsReported) {
    // The exit status says success, so the error has to come from the listing that could not be
    // written.
    InstallLp("exit 0\n");
    std::vector<ErrorFixture> many;
    // The message texts alone make 750,000 bytes, more than a pipe usually buffers, so writing
    // meets the closed end. The default action of SIGPIPE would end the test program there.
    for (int i = 0; i < 5000; ++i) many.push_back({"SERVER", 2103, kChristmas95, std::string(150, 'm'), {}});
    view_.Fill(many);
    EXPECT_EQ(WriteErrorListing(ViewStore(), "LPT1"), 31);
}

}  // namespace
