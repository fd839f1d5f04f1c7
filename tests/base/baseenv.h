// A requester configuration of the test's own, written as text.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "netservice/fixture.h"

namespace testing_support {

class ConfiguredTest : public ::testing::Test {
protected:
    void SetUp() override { environment_.emplace(dir_, dir_ / "requester.conf"); }
    // A configuration with the required keys and `extra` lines after them.
    void Configure(const std::string& requesterExtra, const std::string& rest = {}) {
        WriteText(dir_ / "requester.conf",
                  "[requester]\ncomputername = PC1\nusername = ANNA\ndomain = dom\n" + requesterExtra + "\n" +
                      rest);
    }

    TempDir dir_;
    std::optional<RequesterEnvironment> environment_;
};

}  // namespace testing_support
