// The settings file: defaults from the screen size, the bounds of the saved
// values, the sort byte, short files, and the 20 bytes written back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "shell/shell.h"
#include "tests/killwhilewriting.h"
#include "tests/shell/fixture.h"
#include "viewer/viewer.h"

namespace {

// Builds the expected file image: the sort byte, three zero bytes, then x, y, width and height as
// 32-bit values at offsets 4, 8, 12 and 16. Shifting makes the order little-endian on any host: a
// width of 556 (0x22C) puts 2C at offset 12 and 02 at 13.
std::vector<uint8_t> SettingsBytes(uint8_t mode, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes(20, 0);
    bytes[0] = mode;
    const uint32_t values[4] = {x, y, width, height};
    for (int field = 0; field < 4; ++field)
        for (int i = 0; i < 4; ++i) bytes[4 + 4 * field + i] = static_cast<uint8_t>(values[field] >> (8 * i));
    return bytes;
}

// The stream is closed when the function returns, so the file is complete before the code under
// test opens it.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so a comparison fails plainly instead of
// throwing.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class SettingsFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, so it has to stay declared after it.
    std::string path = dir.path + "/CVTRAIL.INI";
};

TEST(DefaultGeometryTest, FollowsTheScreenSize) {
    struct Case {
        int32_t screenWidth, screenHeight;
        uint32_t x, y, width, height;
    };
    // The values follow from integer division: x is a tenth of the screen width and y a fifth of
    // its height. The size is what remains, less 20 in width and 10 in height. For 1024 by 768, x
    // is 102, y is 153, the width 1024 - 102 - 20 = 902 and the height 768 - 153 - 10 = 605.
    const Case cases[] = {
        {640, 480, 64, 96, 556, 374},
        {1024, 768, 102, 153, 902, 605},
        {1920, 1080, 192, 216, 1708, 854},
    };
    for (const Case& c : cases) {
        const ViewerGeometry g = DefaultGeometry(c.screenWidth, c.screenHeight);
        EXPECT_EQ(g.x, c.x) << c.screenWidth;
        EXPECT_EQ(g.y, c.y) << c.screenHeight;
        EXPECT_EQ(g.width, c.width) << c.screenWidth;
        EXPECT_EQ(g.height, c.height) << c.screenHeight;
    }
}

TEST_F(SettingsFileTest, BoundsOfEachPair) {
    const ViewerGeometry defaults = DefaultGeometry(1024, 768);  // 102, 153, 902, 605
    struct Case {
        const char* what;
        uint32_t x, y, width, height;
        bool horizontalTaken, verticalTaken;
    };
    // x and width are taken or refused together, as are y and height, and one pair does not affect
    // the other. The cases sit on both sides of each limit: x from 6 to 399, y from 6 to 499,
    // width from 431 and height from 216 up to one less than the default. Values are compared as
    // unsigned, so a negative one fails the upper limit.
    const Case cases[] = {
        {"all inside", 6, 6, 431, 216, true, true},
        {"x 5 refused", 5, 6, 431, 216, false, true},
        {"x 399 taken", 399, 6, 431, 216, true, true},
        {"x 400 refused", 400, 6, 431, 216, false, true},
        {"width 430 refused", 6, 6, 430, 216, false, true},
        {"width 901 taken", 6, 6, 901, 216, true, true},
        {"width equal to default refused", 6, 6, 902, 216, false, true},
        {"y 5 refused", 6, 5, 431, 216, true, false},
        {"y 499 taken", 6, 499, 431, 216, true, true},
        {"y 500 refused", 6, 500, 431, 216, true, false},
        {"height 215 refused", 6, 6, 431, 215, true, false},
        {"height 604 taken", 6, 6, 431, 604, true, true},
        {"height equal to default refused", 6, 6, 431, 605, true, false},
        {"negative x is very large", 0xFFFFFFF0u, 6, 431, 216, false, true},
        {"negative height is very large", 6, 6, 431, 0xFFFFFF00u, true, false},
        {"good horizontal, bad vertical", 50, 4, 500, 100, true, false},
        {"bad horizontal, good vertical", 1, 60, 2000, 300, false, true},
    };
    for (const Case& c : cases) {
        WriteBytes(path, SettingsBytes(13, c.x, c.y, c.width, c.height));
        // The caller supplies the defaults and the read only overwrites the pairs it accepts, so g
        // has to be filled before each call. A refused pair does not make the read fail: the
        // result is true in every case.
        ViewerGeometry g = defaults;
        uint8_t mode = 13;
        ASSERT_TRUE(ReadSettingsFile(path, mode, g)) << c.what;
        EXPECT_EQ(g.x, c.horizontalTaken ? c.x : defaults.x) << c.what;
        EXPECT_EQ(g.width, c.horizontalTaken ? c.width : defaults.width) << c.what;
        EXPECT_EQ(g.y, c.verticalTaken ? c.y : defaults.y) << c.what;
        EXPECT_EQ(g.height, c.verticalTaken ? c.height : defaults.height) << c.what;
    }
}

TEST_F(SettingsFileTest, SortByteIsTakenWhateverItsValue) {
    for (uint8_t code : {uint8_t{1}, uint8_t{5}, uint8_t{23}, uint8_t{255}}) {
        // The zero geometry is out of bounds and refused, yet the sort byte is still taken and the
        // read succeeds. The byte gets no range check, so callers can receive a code they do not
        // know.
        WriteBytes(path, SettingsBytes(code, 0, 0, 0, 0));
        ViewerGeometry g = DefaultGeometry(640, 480);
        uint8_t mode = 13;
        ASSERT_TRUE(ReadSettingsFile(path, mode, g));
        EXPECT_EQ(mode, code);
        EXPECT_EQ(g.x, 64u);  // the geometry stays the default
    }
}

TEST_F(SettingsFileTest, MissingOrShortFileChangesNothing) {
    const ViewerGeometry defaults = DefaultGeometry(640, 480);
    for (size_t size : {size_t{0}, size_t{1}, size_t{19}}) {
        // Without the cut these values would be accepted, so the length alone must cause the
        // refusal. At 19 bytes only the last byte of the height is missing, and still not even the
        // sort byte may be taken.
        std::vector<uint8_t> bytes = SettingsBytes(5, 10, 10, 500, 300);
        bytes.resize(size);
        WriteBytes(path, bytes);
        ViewerGeometry g = defaults;
        uint8_t mode = 13;
        EXPECT_FALSE(ReadSettingsFile(path, mode, g)) << size;
        EXPECT_EQ(mode, 13) << size;
        EXPECT_EQ(g.x, defaults.x) << size;
        EXPECT_EQ(g.height, defaults.height) << size;
    }
    std::filesystem::remove(path);
    ViewerGeometry g = defaults;
    // A different starting value from the 13 above shows that the caller's mode is left alone, not
    // reset to one fixed default.
    uint8_t mode = 4;
    EXPECT_FALSE(ReadSettingsFile(path, mode, g));
    EXPECT_EQ(mode, 4);
}

TEST_F(SettingsFileTest, WritesTwentyLittleEndianBytes) {
    // The four different bytes of 0x01020304 reveal any change of order: the lowest, 04, must be
    // at offset 4. The height is far outside the limits applied on reading, so writing stores what
    // it is given unchecked.
    WriteSettingsFile(path, 5, ViewerGeometry{0x01020304u, 96, 556, 0xA0B0C0D0u});
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(bytes, SettingsBytes(5, 0x01020304u, 96, 556, 0xA0B0C0D0u));
    EXPECT_EQ(bytes[4], 0x04);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
}

TEST_F(SettingsFileTest, WrittenValuesReadBack) {
    const ViewerGeometry defaults = DefaultGeometry(1024, 768);
    // Each value lies within the limits for a 1024 by 768 screen, such as a width of 700 between
    // 431 and 901. Values outside them would be written but come back as the defaults.
    WriteSettingsFile(path, 22, ViewerGeometry{120, 140, 700, 500});
    ViewerGeometry g = defaults;
    uint8_t mode = 13;
    ASSERT_TRUE(ReadSettingsFile(path, mode, g));
    EXPECT_EQ(mode, 22);
    EXPECT_EQ(g.x, 120u);
    EXPECT_EQ(g.y, 140u);
    EXPECT_EQ(g.width, 700u);
    EXPECT_EQ(g.height, 500u);
}

TEST(SettingsPathTest, ProductRootAndProgramFile) {
    // The root and the name are simply joined. The name brings its own leading backslash, so the
    // root must not end in one.
    EXPECT_EQ(ComposeSettingsPath("", "\\NWSPROG\\CVTRAIL.INI"), "\\NWSPROG\\CVTRAIL.INI");
    EXPECT_EQ(ComposeSettingsPath("C:\\NWSROOT", "\\NWSPROG\\CVFAULT.INI"),
              "C:\\NWSROOT\\NWSPROG\\CVFAULT.INI");
    // 123 characters fit; one more and the path is not used.
    const std::string name = "\\NWSPROG\\CVTRAIL.INI";
    // The name has 20 characters, so a root of 103 gives exactly 123. With a root of 104 the total
    // is 124, and the result is empty rather than cut short.
    EXPECT_EQ(ComposeSettingsPath(std::string(123 - name.size(), 'r'), name.c_str()).size(), 123u);
    EXPECT_EQ(ComposeSettingsPath(std::string(124 - name.size(), 'r'), name.c_str()), "");
}

TEST_F(SettingsFileTest, UnusablePathWritesNothing) {
    // An empty path is what ComposeSettingsPath returns for one that is too long, so writing has
    // to accept it and do nothing.
    WriteSettingsFile("", 13, ViewerGeometry{10, 10, 500, 300});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// Killed while it writes the settings at exit: the old settings or the new, whole.
TEST_F(SettingsFileTest, KilledWhileWritingLeavesOldOrNewSettings) {
    // These images must match what the two calls below write. They differ in the sort byte and in
    // all four values, so a mixture of the two files equals neither.
    const std::vector<uint8_t> a = SettingsBytes(1, 10, 20, 500, 300), b = SettingsBytes(2, 30, 40, 600, 400);
    testing_support::KillWhileWriting(path, {std::string(a.begin(), a.end()), std::string(b.begin(), b.end())},
                                      [&](size_t i) {
                                          // Even rounds write the first image and odd rounds the
                                          // second, in the order of the list passed above.
                                          if (i % 2 == 0)
                                              WriteSettingsFile(path, 1, ViewerGeometry{10, 20, 500, 300});
                                          else
                                              WriteSettingsFile(path, 2, ViewerGeometry{30, 40, 600, 400});
                                      });
}

TEST_F(SettingsFileTest, SymlinkedSettingsStayALinkAndAFifoIsLeftAlone) {
    const std::string target = dir.path + "/shared.ini";
    WriteBytes(target, SettingsBytes(1, 10, 20, 500, 300));
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    // The write must go to the file the link points to. Putting a new file in place of `path`
    // would break the link and leave the shared target with the old settings.
    WriteSettingsFile(path, 3, ViewerGeometry{30, 40, 600, 400});
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadBytes(target), SettingsBytes(3, 30, 40, 600, 400));

    // A FIFO is neither waited on when read nor replaced when written.
    const std::string fifo = dir.path + "/fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    uint8_t mode = 0;
    ViewerGeometry geometry = DefaultGeometry(1024, 768);
    // An ordinary blocking open of a FIFO waits until another process opens the other end. No one
    // does here, so a read that waited would hang the test instead of returning false.
    EXPECT_FALSE(ReadSettingsFile(fifo, mode, geometry));
    WriteSettingsFile(fifo, 3, ViewerGeometry{30, 40, 600, 400});
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

}  // namespace
