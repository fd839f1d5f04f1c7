// Files: share modes, error codes, short writes, whole-file replacement,
// system paths and the current directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "base/baseenv.h"
#include "platform/base/base.h"

namespace {

using testing_support::ReadText;
using testing_support::WriteText;

// While it lives, the process may write files of `bytes` at the most (it
// stands in for a full disk): a longer write fails with 112.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered. By default SIGXFSZ ends the process;
    // ignored, it lets the oversized write return an error that the code under test can report.
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &savedAction_);
        getrlimit(RLIMIT_FSIZE, &savedLimit_);
        rlimit limit = savedLimit_;
        // The soft limit alone is lowered. The hard limit stays, because an unprivileged process
        // could not raise it again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order, so the low limit is never in force with the default signal action.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &savedLimit_);
        sigaction(SIGXFSZ, &savedAction_, nullptr);
    }

private:
    struct sigaction savedAction_ {};
    rlimit savedLimit_{};
};

class Files : public testing_support::ConfiguredTest {
protected:
    void SetUp() override {
        ConfiguredTest::SetUp();
        // D is absolute and in upper case, e is relative and in lower case; the tests use both as
        // D: and E: and expect the relative one below dir_.
        Configure("", "[drives]\nD = " + (dir_ / "ddrive") + "\ne = relative/e\n");
        std::filesystem::create_directories(dir_ / "ddrive/NWSROOT");
        WriteText(dir_ / "file.txt", "old contents");
        saved_ = std::filesystem::current_path();
    }
    // The current directory belongs to the whole process. It is put back here, and not at the end
    // of a test, because a failed ASSERT leaves the test early.
    void TearDown() override { std::filesystem::current_path(saved_); }

    std::filesystem::path saved_;
};

TEST_F(Files, SystemPaths) {
    // The row "sub\name.txt" has neither drive nor root and resolves against the current
    // directory, so that must be dir_ first.
    std::filesystem::current_path(dir_.path());
    struct Case {
        // An empty native path means that the name has no place on this system: an unmapped drive,
        // a server name or an empty name.
        std::string system, native;
    } cases[] = {
        {"D:\\NWSROOT\\LOGS\\A.TXT", dir_ / "ddrive/NWSROOT/LOGS/A.TXT"},
        {"d:\\", dir_ / "ddrive"},
        {"D:NAME", dir_ / "ddrive/NAME"},
        {"E:\\X", dir_ / "relative/e/X"},  // relative to the configuration's directory
        {"C:\\NWSPROG\\CVTRAIL.INI", ""},  // unmapped drive
        {"\\NWSPROG\\CVTRAIL.INI", "/NWSPROG/CVTRAIL.INI"},
        {"/home/x\\y", "/home/x/y"},
        {"sub\\name.txt", dir_ / "sub/name.txt"},
        {"\\\\SERVER1\\DATEN\\A", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveSystemPath(c.system), c.native) << c.system;
}

TEST_F(Files, CurrentDirectory) {
    ASSERT_EQ(SetCurrentDirectory("D:\\NWSROOT"), 0);
    std::string current;
    ASSERT_EQ(QueryCurrentDirectory(current), 0);
    // The directory comes back as a native path, not in the D: form it was set with.
    EXPECT_EQ(current, dir_ / "ddrive/NWSROOT");
    // A missing directory on a mapped drive and a drive that is not mapped give the same code, 3.
    EXPECT_EQ(SetCurrentDirectory("D:\\MISSING"), 3);
    EXPECT_EQ(SetCurrentDirectory("Q:\\"), 3);
    ASSERT_EQ(SetCurrentDirectory(dir_.path()), 0);
}

// The second open is refused with 32 in two cases: the first opener's share denies the access it
// asks for, or its own share denies access that the first already has. Reading with
// SHARE_DENY_WRITE twice passes, since neither writes; reading with SHARE_DENY_WRITE and then
// writing does not.
TEST_F(Files, ShareModes) {
    struct Opener {
        FileAccess access;
        FileShare share;
    };
    struct Case {
        Opener first, second;
        uint16_t expected;
    } cases[] = {
        {{FILE_READ, SHARE_DENY_WRITE}, {FILE_READ, SHARE_DENY_WRITE}, 0},
        {{FILE_READ, SHARE_DENY_WRITE}, {FILE_WRITE, SHARE_DENY_NONE}, 32},
        {{FILE_READ, SHARE_DENY_WRITE}, {FILE_READWRITE, SHARE_DENY_NONE}, 32},
        {{FILE_WRITE, SHARE_DENY_NONE}, {FILE_READ, SHARE_DENY_WRITE}, 32},  // would deny what the first has
        {{FILE_READ, SHARE_DENY_NONE}, {FILE_READ, SHARE_DENY_WRITE}, 0},
        {{FILE_READWRITE, SHARE_DENY_READWRITE}, {FILE_READ, SHARE_DENY_NONE}, 32},
        {{FILE_READ, SHARE_DENY_NONE}, {FILE_READWRITE, SHARE_DENY_READWRITE}, 32},
        {{FILE_WRITE, SHARE_DENY_NONE}, {FILE_WRITE, SHARE_DENY_NONE}, 0},
    };
    for (const auto& c : cases) {
        // Both start as kNoFile, which a refused open leaves in place, so the test can tell below
        // whether there is a second handle to close.
        FileHandle first = kNoFile, second = kNoFile;
        ASSERT_EQ(OpenFile(dir_ / "file.txt", OPEN_EXISTING, c.first.access, c.first.share, first), 0);
        EXPECT_EQ(OpenFile(dir_ / "file.txt", OPEN_EXISTING, c.second.access, c.second.share, second),
                  c.expected)
            << c.first.access << "/" << c.first.share << " then " << c.second.access << "/" << c.second.share;
        // Every row opens the same file. A handle left open would keep its share mode and change
        // the result of the next row.
        if (second != kNoFile) CloseFile(second);
        CloseFile(first);
    }
    // A refused replacement leaves the contents alone; after the close it is granted.
    FileHandle reader = kNoFile, writer = kNoFile;
    ASSERT_EQ(OpenFile(dir_ / "file.txt", OPEN_EXISTING, FILE_READ, SHARE_DENY_WRITE, reader), 0);
    // The share check has to come before the file is emptied. If the open truncated first, the
    // call would still return 32 but the old contents would be gone.
    EXPECT_EQ(OpenFile(dir_ / "file.txt", CREATE_OR_REPLACE, FILE_WRITE, SHARE_DENY_WRITE, writer), 32);
    EXPECT_EQ(ReadText(dir_ / "file.txt"), "old contents");
    CloseFile(reader);
    ASSERT_EQ(OpenFile(dir_ / "file.txt", CREATE_OR_REPLACE, FILE_WRITE, SHARE_DENY_WRITE, writer), 0);
    size_t written = 0;
    ASSERT_EQ(WriteFile(writer, "new", 3, written), 0);
    EXPECT_EQ(written, 3u);
    CloseFile(writer);
    EXPECT_EQ(ReadText(dir_ / "file.txt"), "new");
}

TEST_F(Files, ErrorCodes) {
    FileHandle file = kNoFile;
    // Code 2 means that the last part of the path is missing, 3 that a directory on the way to it
    // is missing or is no directory, as with file.txt/x below.
    EXPECT_EQ(OpenFile(dir_ / "missing.txt", OPEN_EXISTING, FILE_READ, SHARE_DENY_NONE, file), 2);
    EXPECT_EQ(OpenFile(dir_ / "nodir/missing.txt", OPEN_EXISTING, FILE_READ, SHARE_DENY_NONE, file), 3);
    EXPECT_EQ(OpenFile(dir_ / "nodir/new.txt", CREATE_OR_REPLACE, FILE_WRITE, SHARE_DENY_NONE, file), 3);
    EXPECT_EQ(OpenFile(dir_ / "file.txt/x", OPEN_EXISTING, FILE_READ, SHARE_DENY_NONE, file), 3);
    EXPECT_EQ(OpenFile(dir_ / "ddrive", OPEN_EXISTING, FILE_READ, SHARE_DENY_NONE, file), 5);
    EXPECT_EQ(OpenFile("Q:\\X.TXT", OPEN_EXISTING, FILE_READ, SHARE_DENY_NONE, file), 3);
    // 300 characters are more than the 255 bytes that common Linux file systems allow for one
    // name.
    EXPECT_EQ(OpenFile(dir_ / std::string(300, 'n'), CREATE_OR_REPLACE, FILE_WRITE, SHARE_DENY_NONE, file),
              206);
    // None of the failed opens above may have stored a handle.
    EXPECT_EQ(file, kNoFile);
    struct ErrnoCase {
        int error;
        uint16_t code;
    } mapped[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5},   {EPERM, 5},          {EISDIR, 5},
                  {EROFS, 19}, {EBUSY, 32},  {ENOSPC, 112}, {ENAMETOOLONG, 206}, {EIO, 31}};
    for (const auto& m : mapped) EXPECT_EQ(ErrorFromErrno(m.error), m.code) << m.error;

    // Reading gives what is there; a full device reports 112 with the count written.
    ASSERT_EQ(OpenFile(dir_ / "file.txt", OPEN_EXISTING, FILE_READ, SHARE_DENY_WRITE, file), 0);
    char buffer[64];
    size_t got = 0;
    // Asking for 64 bytes from a file of 12 is no error: the result is 0 and got is 12.
    ASSERT_EQ(ReadFile(file, buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "old contents");
    CloseFile(file);
    // Every write to /dev/full fails with ENOSPC. Where the device does not exist, this part is
    // skipped.
    if (access("/dev/full", W_OK) == 0) {
        ASSERT_EQ(OpenFile("/dev/full", OPEN_EXISTING, FILE_WRITE, SHARE_DENY_NONE, file), 0);
        // Starting from 99 shows that a failed write sets the count to 0 and does not leave the
        // variable as it was.
        size_t written = 99;
        EXPECT_EQ(WriteFile(file, "data", 4, written), 112);
        EXPECT_EQ(written, 0u);
        CloseFile(file);
    }
}

TEST_F(Files, ReplaceFileContentsKeepsTheOldFileOnFailure) {
    ASSERT_EQ(ReplaceFileContents(dir_ / "file.txt", "replaced", 8), 0);
    EXPECT_EQ(ReadText(dir_ / "file.txt"), "replaced");

    // The disk fills up in the middle of the write (a file size limit stands in for it).
    uint16_t result = 0;
    {
        // The limit holds for the whole process, including any report the test program writes to a
        // file. The block therefore ends before the results are checked.
        FileSizeLimit limit(100);
        std::string big(5000, 'x');
        result = ReplaceFileContents(dir_ / "file.txt", big.data(), big.size());
    }
    EXPECT_EQ(result, 112);
    EXPECT_EQ(ReadText(dir_ / "file.txt"), "replaced");

    // A directory in the way, and a directory that does not exist.
    std::filesystem::create_directory(dir_ / "adir");
    // The exact code is left open here; what counts is that the call fails and the directory
    // survives.
    EXPECT_NE(ReplaceFileContents(dir_ / "adir", "x", 1), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "adir"));
    EXPECT_EQ(ReplaceFileContents(dir_ / "nodir/x", "x", 1), 3);
    // No temporary file is left behind.
    size_t files = 0;
    // Only regular files directly in dir_ are counted, so the directories ddrive and adir do not
    // matter and a leftover temporary file would make the count 3.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);  // file.txt and requester.conf
}

// A replacement written piece by piece: the target changes only on Commit of
// a complete file; an error mid-way, or no Commit, leaves it as it was and
// leaves no temporary file behind.
TEST_F(Files, AFileReplacedPieceByPieceChangesOnlyWhenComplete) {
    const std::string target = dir_ / "file.txt";
    {
        FileReplacement file;
        ASSERT_EQ(file.Begin(target), 0);
        EXPECT_EQ(file.Write("one ", 4), 0);
        // Pieces already written must not show in the target before Commit.
        EXPECT_EQ(ReadText(dir_ / "file.txt"), "old contents");
        EXPECT_EQ(file.Write("two", 3), 0);
        EXPECT_EQ(file.Commit(false), 0);
    }
    EXPECT_EQ(ReadText(dir_ / "file.txt"), "one two");
    {
        // The destructor at the end of this block has to discard the four bytes written.
        FileReplacement file;  // never committed
        ASSERT_EQ(file.Begin(target), 0);
        file.Write("lost", 4);
    }
    EXPECT_EQ(ReadText(dir_ / "file.txt"), "one two");

    uint16_t writeResult = 0, laterResult = 0, commitResult = 0;
    {
        FileSizeLimit limit(100);
        FileReplacement file;
        file.Begin(target);
        const std::string piece(60, 'x');
        // The first piece reaches 60 bytes, the second would reach 120 and passes the limit of
        // 100. Once writeResult is set, the conditional skips further writes and keeps the first
        // error.
        for (int i = 0; i < 3; ++i) writeResult = writeResult ? writeResult : file.Write(piece.data(), piece.size());
        // The error sticks: a later write and Commit report 112 too, so a caller that checks
        // Commit alone still learns that the file is incomplete.
        laterResult = file.Write("y", 1);
        commitResult = file.Commit();
    }
    EXPECT_EQ(writeResult, 112);
    EXPECT_EQ(laterResult, 112);
    EXPECT_EQ(commitResult, 112);
    EXPECT_EQ(ReadText(dir_ / "file.txt"), "one two");
    FileReplacement nowhere;
    EXPECT_EQ(nowhere.Begin(dir_ / "nodir/x"), 3);
    // After a failed Begin there is nothing to put in place, and Commit must not report success.
    EXPECT_NE(nowhere.Commit(), 0);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);  // file.txt and requester.conf
}

}  // namespace
