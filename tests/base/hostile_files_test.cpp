// Files that are not what they should be: FIFOs, devices, huge files and
// symbolic links in place of configuration and settings; and the one line on
// standard error that says what is wrong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/baseenv.h"
#include "platform/base/base.h"
#include "platform/base/requester.h"

namespace {

using testing_support::ReadText;
using testing_support::WriteText;

class HostileFiles : public testing_support::ConfiguredTest {};

TEST_F(HostileFiles, WholeFileReadsRefuseWhatIsNoRegularFileOrTooLarge) {
    const std::string fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string huge = dir_ / "huge";
    {
        int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate sets the size without writing data, so the file is one byte over the limit but
        // takes up hardly any disk space.
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxWholeFileBytes) + 1), 0);
        close(fd);
    }
    struct Case {
        std::string path;
        uint16_t code;
        const char* reason;
    } cases[] = {
        {fifo, kNotRegularFile, "not a regular file"},
        {"/dev/zero", kNotRegularFile, "not a regular file"},
        {dir_.path(), kNotRegularFile, "not a regular file"},
        {huge, kFileTooLarge, "larger than"},
        {dir_ / "missing", 2, "No such file"},
    };
    for (const Case& c : cases) {
        // The old text in contents shows that a failed read clears it, so a caller cannot go on
        // with stale data.
        std::string contents = "stale", problem;
        EXPECT_EQ(ReadWholeFile(c.path, contents, &problem), c.code) << c.path;
        EXPECT_TRUE(contents.empty());
        // rfind with position 0 can match at the start only: the message must begin with the path,
        // a colon and a blank.
        EXPECT_EQ(problem.rfind(c.path + ": ", 0), 0u) << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
    // The settings reader's open does not wait for a writer either.
    FileHandle file = kNoFile;
    // A plain blocking open of a FIFO for reading waits until someone opens it for writing. Nobody
    // does here, so such an open would hang the test.
    EXPECT_EQ(OpenFile(fifo, OPEN_EXISTING, FILE_READ, SHARE_DENY_WRITE, file), kNotRegularFile);
}

TEST_F(HostileFiles, ReplacingKeepsSymlinksAndLeavesSpecialFiles) {
    const std::string target = dir_ / "real.ini";
    const std::string link = dir_ / "settings.ini";
    WriteText(target, "old");
    // The link's target is relative to the directory of the link, not to the current directory,
    // and has to be resolved that way.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);  // relative, as users make them
    ASSERT_EQ(ReplaceFileContents(link, "new", 3), 0);
    struct stat info;
    // lstat looks at the link itself, where stat would follow it. Renaming a new file over the
    // link's own path would fail here and leave real.ini with "old".
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadText(target), "new");

    const std::string fifo = dir_ / "fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Renaming over a FIFO would succeed and turn it into a regular file, so the type has to be
    // checked beforehand.
    EXPECT_EQ(ReplaceFileContents(fifo, "new", 3), kNotRegularFile);
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(HostileFiles, BrokenRequesterConfigurationIsNamedOnStandardError) {
    struct Case {
        const char* what;
        std::string path;       // empty: the test's own requester.conf with `text`
        std::string text;
        std::string expected;  // in the line on standard error
    } cases[] = {
        {"a device", "/dev/zero", "", "/dev/zero: not a regular file"},
        {"a bad code page", "", "[requester]\ncomputername = PC1\nusername = ANNA\ndomain = dom\ncodepage = 99999\n",
         "codepage"},
        {"a line that is no INI", "", "[requester\n", "line 1 is not valid"},
        {"missing", dir_ / "nowhere.conf", "", "nowhere.conf: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.path;
        if (path.empty()) {
            path = dir_ / "requester.conf";
            WriteText(path, c.text);
        }
        environment_->environment().Set("CORVID_REQUESTER_CONF", path);
        // The capture encloses just the one call, so whatever is in said comes from reading the
        // configuration.
        testing::internal::CaptureStderr();
        RequesterConfig config = CurrentRequesterConfig();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(config.valid);
        EXPECT_NE(said.find("requester configuration "), std::string::npos) << said;
        EXPECT_NE(said.find(c.expected), std::string::npos) << said;
        // The first line break must be the last character, which rules out a second line. Empty
        // output would pass this comparison, since both sides wrap to the same value; the searches
        // above catch that case.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    }
}

}  // namespace
