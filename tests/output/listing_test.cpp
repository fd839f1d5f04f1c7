// The listings of both kinds, byte for byte, and where they go: the log
// directory, files replaced whole, devices, write errors.
#include "output/listing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "audit/audit.h"
#include "errorlog/errorlog.h"
#include "output/output.h"
#include "platform/base/base.h"
#include "shell/state.h"
#include "tests/output/environment.h"
#include "tests/output/records.h"
#include "tests/killwhilewriting.h"

namespace fs = std::filesystem;
using namespace outputtest;

namespace {

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OutputEnvironment);

// Checks what the two listing writers put out and where it lands. A test fills view_ with sample
// records, calls a writer on ViewStore(), and compares its return code and the bytes of the target
// with the expected listing. Each test has a directory named after itself, which lies on the path
// searched for "nwsprog", so a test name must not contain that word in small letters. A relative
// target can make the writer change the current directory for good, which is why the fixture holds
// a guard that restores it.
class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = TestHome() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    fs::path directory_;
    CurrentDirectoryGuard currentDirectory_;
    DetachedView view_;
};

TEST_F(Listing, ErrorListingByteForByte) {
    view_.Fill(ErrorRecords());
    const fs::path target = directory_ / "fault.lst";
    EXPECT_EQ(WriteErrorListing(ViewStore(), target.c_str()), 0);
    EXPECT_EQ(ReadBytes(target), ErrorListing());
}

TEST_F(Listing, AuditListingByteForByte) {
    view_.Fill(AuditRecords());
    const fs::path target = directory_ / "trail.lst";
    EXPECT_EQ(WriteAuditListing(ViewStore(), target.c_str()), 0);
    EXPECT_EQ(ReadBytes(target), AuditListing());
}

TEST_F(Listing, FollowsTheOrderOfTheView) {
    view_.Fill(ErrorRecords());
    // Sorts by descending error code, b minus a, with both sides cast to int so that the
    // difference can be negative. The writer must follow this order and not the one in which the
    // records were filled in.
    detachedStore->Sort(
        [](const RecordHeader* a, const RecordHeader* b, void*) {
            return int(AsErrorRecord(b)->errorCode) - int(AsErrorRecord(a)->errorCode);
        },
        nullptr);
    const fs::path target = directory_ / "sorted.lst";
    EXPECT_EQ(WriteErrorListing(ViewStore(), target.c_str()), 0);
    const std::string listing = ReadBytes(target);
    EXPECT_LT(listing.find("LONGPROGRAMNAME"), listing.find("SERVER "));
    EXPECT_LT(listing.find("SERVER "), listing.find("NETWKSTA"));
}

TEST_F(Listing, TheProgramsLogKindChoosesTheWriter) {
    view_.Fill(AuditRecords());
    const fs::path target = directory_ / "kind.lst";
    // Goes through kindRoutines, as the program does, instead of naming a writer. With audit
    // records in the view the result must be the audit listing.
    EXPECT_EQ(kindRoutines->writeListing(ViewStore(), target.c_str()), 0);
    EXPECT_EQ(ReadBytes(target), AuditListing());
}

TEST_F(Listing, ReplacesAnExistingFileWhole) {
    view_.Fill(ErrorRecords());
    const fs::path target = directory_ / "existing.lst";
    // If any of these bytes were left behind the new listing, the comparison below would fail.
    WriteBytes(target, std::string(20000, 'z'));
    // Owner read and write plus group read, a mode the replaced file must still have afterwards,
    // even if its content was written to a new file first.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(WriteErrorListing(ViewStore(), target.c_str()), 0);
    EXPECT_EQ(ReadBytes(target), ErrorListing());
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1)
        << "no temporary left";
}

TEST_F(Listing, AFileAnotherOpenerDeniesWritingIsNotTouched) {
    view_.Fill(ErrorRecords());
    const fs::path target = directory_ / "busy.lst";
    WriteBytes(target, "held by another program");
    FileHandle holder = kNoFile;
    // The holder itself only reads; what stops the writer is that it denies writing to others. The
    // writer must answer 32 and leave the text alone.
    ASSERT_EQ(OpenFile(target.string(), OPEN_EXISTING, FILE_READ, SHARE_DENY_WRITE, holder), 0);
    EXPECT_EQ(WriteErrorListing(ViewStore(), target.c_str()), 32);
    CloseFile(holder);
    EXPECT_EQ(ReadBytes(target), "held by another program");
}

TEST_F(Listing, AMissingDirectoryIsReportedAndNothingIsWritten) {
    view_.Fill(ErrorRecords());
    // The writer reports 3 and does not create the directory on its own.
    EXPECT_EQ(WriteErrorListing(ViewStore(), (directory_ / "missing" / "x.lst").c_str()), 3);
    EXPECT_FALSE(fs::exists(directory_ / "missing"));
}

TEST_F(Listing, AFullDeviceIsReported) {
    view_.Fill(ErrorRecords());
    // A device takes the listing directly. /dev/full refuses the bytes, which gives 112, the same
    // code the dialogs show; /dev/null takes them, so the result is 0.
    EXPECT_EQ(WriteErrorListing(ViewStore(), "/dev/full"), 112);
    EXPECT_EQ(WriteErrorListing(ViewStore(), "/dev/null"), 0);
}

// The file grows beyond what the process may write: the write fails, and the
// file that was there stays as it was.
TEST_F(Listing, AFailedWriteKeepsTheOldFile) {
    view_.Fill(AuditRecords());
    const fs::path target = directory_ / "kept.lst";
    WriteBytes(target, "the listing of last week");

    struct sigaction ignore {
    }, previousAction{};
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, write fails with an error instead, and that is the case wanted here.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previousLimit{};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit small = previousLimit;
    // Only the soft limit is lowered. A process may raise that again up to its hard limit without
    // special rights, so it can be put back below.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const uint16_t result = WriteAuditListing(ViewStore(), target.c_str());
    // The limit holds for the whole process, so it is lifted before any check that might itself
    // write to a file.
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(result, 112);
    // The old text can only survive if the new listing was not written straight into the target.
    EXPECT_EQ(ReadBytes(target), "the listing of last week");
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1)
        << "no temporary left";
}

// The path is cut where "nwsprog" begins and "logs" is put there: root/nwsprog/sub becomes
// root/logs. The relative name is then resolved in that directory, which stays current after the
// call.
TEST_F(Listing, InsideNwsprogTheListingGoesToTheLogDirectory) {
    fs::create_directories(directory_ / "root" / "nwsprog" / "sub");
    fs::create_directories(directory_ / "root" / "logs");
    fs::current_path(directory_ / "root" / "nwsprog" / "sub");
    view_.Fill(ErrorRecords());

    EXPECT_EQ(WriteErrorListing(ViewStore(), "relative.lst"), 0);
    EXPECT_EQ(ReadBytes(directory_ / "root" / "logs" / "relative.lst"), ErrorListing());
    EXPECT_FALSE(fs::exists(directory_ / "root" / "nwsprog" / "sub" / "relative.lst"));
    EXPECT_EQ(fs::current_path(), directory_ / "root" / "logs") << "the directory stays changed";
}

// A logs directory stands ready beside NWSPROG, so only the capitals keep the listing where it is.
TEST_F(Listing, TheLogDirectoryRuleIsCaseSensitive) {
    fs::create_directories(directory_ / "root" / "NWSPROG" / "sub");
    fs::create_directories(directory_ / "root" / "logs");
    fs::current_path(directory_ / "root" / "NWSPROG" / "sub");
    view_.Fill(ErrorRecords());

    EXPECT_EQ(WriteErrorListing(ViewStore(), "relative.lst"), 0);
    EXPECT_EQ(ReadBytes(directory_ / "root" / "NWSPROG" / "sub" / "relative.lst"), ErrorListing());
    EXPECT_EQ(fs::current_path(), directory_ / "root" / "NWSPROG" / "sub");
}

// The first match lies inside xnwsprogx. What precedes it ends in "x", and with "logs" added that
// gives xlogs, beside xnwsprogx. The directory called exactly nwsprog further down is not
// considered.
TEST_F(Listing, TheLogDirectoryIsCutAtTheFirstMatchEvenInsideAName) {
    fs::create_directories(directory_ / "xnwsprogx" / "nwsprog");
    fs::create_directories(directory_ / "xlogs");
    fs::current_path(directory_ / "xnwsprogx" / "nwsprog");
    view_.Fill(ErrorRecords());

    EXPECT_EQ(WriteErrorListing(ViewStore(), "relative.lst"), 0);
    EXPECT_TRUE(fs::exists(directory_ / "xlogs" / "relative.lst"));
}

// There is no logs directory beside nwsprog, so changing to it cannot succeed. That is no error:
// the result is 0 and the listing goes to the current directory.
TEST_F(Listing, AMissingLogDirectoryLeavesTheCurrentDirectory) {
    fs::create_directories(directory_ / "nwsprog");
    fs::current_path(directory_ / "nwsprog");
    view_.Fill(ErrorRecords());

    EXPECT_EQ(WriteErrorListing(ViewStore(), "relative.lst"), 0);
    EXPECT_TRUE(fs::exists(directory_ / "nwsprog" / "relative.lst"));
}

// The result is a byte offset, or npos when there is no match. Which bytes form a character
// depends on the code page, so the test switches the configuration and rebuilds the tables with
// InitDbcsTables each time.
TEST(LogDirectorySearch, TakesDoubleByteCharactersAsUnits) {
    EXPECT_EQ(FindProductDirectory("/a/nwsprog/b"), 3u);
    EXPECT_EQ(FindProductDirectory("/a/NWSPROG/b"), std::string::npos);
    EXPECT_EQ(FindProductDirectory("/a/nwsprg"), std::string::npos);

    WriteRequesterConfig(932);
    InitDbcsTables();
    // 0x82 leads a double-byte character, so the "n" after it is its second byte.
    EXPECT_EQ(FindProductDirectory("/a\x82nwsprog/b"), std::string::npos);
    // Here 0x82 and 0x40 form one character at offsets 2 and 3, so the "n" at offset 4 begins a
    // character and matches.
    EXPECT_EQ(FindProductDirectory("/a\x82\x40nwsprog/b"), 4u);
    // The first "n" is swallowed by 0x82, so the search must go on to the second nwsprog, after
    // the slash at offset 10.
    EXPECT_EQ(FindProductDirectory("/a\x82nwsprog/nwsprog"), 11u);

    // Back to the code page the environment set up, as the tables outlive this test. The same
    // bytes as in the first 932 check now match at 3, because 0x82 is a character by itself.
    WriteRequesterConfig(437);
    InitDbcsTables();
    EXPECT_EQ(FindProductDirectory("/a\x82nwsprog/b"), 3u);
}

}  // namespace

namespace {

// A listing saved over an older file, the program killed while it saves.
TEST_F(Listing, KilledWhileSavingLeavesTheOldFileOrTheWholeListing) {
    // The view is filled once, before the kills start, so each saved listing is made from the same
    // records and can be compared with ErrorListing().
    view_.Fill(ErrorRecords());
    const fs::path target = directory_ / "saved.lst";
    const std::string older = "eine ältere Liste\r\n";
    testing_support::KillWhileWriting(target.string(), {older, ErrorListing()}, [&](size_t i) {
        // Even rounds put the older text back and odd rounds save the listing over it, so a kill
        // can hit either direction of the change. Any mixture or shortened file matches neither of
        // the two contents.
        if (i % 2 == 0)
            ReplaceFileContents(target.string(), older.data(), older.size());
        else
            WriteErrorListing(ViewStore(), target.c_str());
    });
}

}  // namespace
