// The viewer's settings file: any bytes give the defaults or values within
// the bounds the reader keeps.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzdir.h"
#include "viewer/viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzing::ScratchDirectory() + "/CVTRAIL.INI";
    fuzzing::WriteFileBytes(path, data, size);
    const ViewerGeometry defaults = DefaultGeometry(1024, 768);
    ViewerGeometry geometry = defaults;
    uint8_t mode = 0;
    const bool read = ReadSettingsFile(path, mode, geometry);
    if (!read && (geometry.x != defaults.x || geometry.width != defaults.width)) abort();
    if (geometry.width > defaults.width || geometry.height > defaults.height) abort();
    if (geometry.x >= 400 || geometry.y >= 500) abort();
    return 0;
}
