// The settings file of a viewer: sort mode and frame geometry, 20 bytes,
// little-endian, read at start and written back at exit.
#include <array>

#include "platform/base/base.h"
#include "viewer/viewer.h"

std::string settingsPath;

namespace {
// Bounds of the saved values; the upper bounds of width and height are the defaults.
constexpr uint32_t kMinX = 6, kEndX = 400, kMinWidth = 431;
constexpr uint32_t kMinY = 6, kEndY = 500, kMinHeight = 216;

uint32_t GetLittle32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutLittle32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

ViewerGeometry DefaultGeometry(int32_t screenWidth, int32_t screenHeight) {
    // The screen sizes are taken as signed 16-bit values.
    const int32_t width = static_cast<int16_t>(screenWidth);
    const int32_t height = static_cast<int16_t>(screenHeight);
    ViewerGeometry geometry;
    const int32_t x = width / 10;
    const int32_t y = height / 5;
    geometry.x = static_cast<uint32_t>(x);
    geometry.width = static_cast<uint32_t>(width - x - 20);
    geometry.y = static_cast<uint32_t>(y);
    geometry.height = static_cast<uint32_t>(height - y - 10);
    return geometry;
}

std::string ComposeSettingsPath(const std::string& root, const char* fileName) {
    std::string path = root + fileName;
    if (path.size() > kSettingsPathMax) return {};
    return path;
}

bool ReadSettingsFile(const std::string& path, uint8_t& mode, ViewerGeometry& geometry) {
    if (path.empty()) return false;
    FileHandle file = kNoFile;
    if (const uint16_t opened = OpenFile(path, OPEN_EXISTING, FILE_READ, SHARE_DENY_WRITE, file)) {
        // No file yet is the usual first start; anything else is worth a line.
        if (opened != 2 && opened != 3)
            ReportProblem("settings file " + path + ": cannot be read (error " + std::to_string(opened) + ")");
        return false;
    }
    std::array<uint8_t, kSettingsFileSize> bytes{};
    size_t bytesRead = 0;
    const uint16_t result = ReadFile(file, bytes.data(), bytes.size(), bytesRead);
    CloseFile(file);
    // A file shorter than a whole record counts as absent.
    if (result != 0 || bytesRead < bytes.size()) return false;

    mode = bytes[0];
    const uint32_t x = GetLittle32(&bytes[4]);
    const uint32_t y = GetLittle32(&bytes[8]);
    const uint32_t width = GetLittle32(&bytes[12]);
    const uint32_t height = GetLittle32(&bytes[16]);
    // Each pair is taken whole or not at all; the comparisons are unsigned.
    if (x >= kMinX && x < kEndX && width >= kMinWidth && width < geometry.width) {
        geometry.x = x;
        geometry.width = width;
    }
    if (y >= kMinY && y < kEndY && height >= kMinHeight && height < geometry.height) {
        geometry.y = y;
        geometry.height = height;
    }
    return true;
}

void WriteSettingsFile(const std::string& path, uint8_t mode, const ViewerGeometry& geometry) {
    if (path.empty()) return;
    std::array<uint8_t, kSettingsFileSize> bytes{};
    bytes[0] = mode;
    PutLittle32(&bytes[4], geometry.x);
    PutLittle32(&bytes[8], geometry.y);
    PutLittle32(&bytes[12], geometry.width);
    PutLittle32(&bytes[16], geometry.height);
    if (const uint16_t result = ReplaceFileContents(path, bytes.data(), bytes.size()))
        ReportProblem("settings file " + path + ": cannot be written (error " + std::to_string(result) + ")");
}
