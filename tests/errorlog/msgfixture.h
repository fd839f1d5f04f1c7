// Message files of known content in a temporary directory, for the cases the
// real message files cannot show (exact insertions, texts that clean down to
// one character, a number held by both files).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/msgfile/msgfile.h"
#include "scratchdir.h"

class FixtureMessageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a slash; the directory is one level.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '-';
        directory_ = testing_support::ProcessScratchDirectory() / ("msg-" + name);
        std::filesystem::create_directories(directory_);
        Write("NWS.MSG",
              "3000:\nEins %1 zwei %2 drei %3 vier %4 fuenf %5 sechs %6 sieben %7 acht %8 neun %9 Ende\n\n"
              "3001:\n%1\n\n"
              "3002:\nErste Zeile\nzweite Zeile.\n\nZweiter Absatz.\n\nDritter   Absatz.\n");
        Write("KRN001.MSG", "3000:\nFalsche Datei\n\n3003:\nNur im Systemfile %1.\n");
        Write("NWSH.MSG",
              "3000:\nErklaerung aus dem Netzfile.\n\n3002:\nErster Absatz.\n\nZweiter.\n\nDritter.\n");
        Write("KRN001H.MSG", "3000:\nFalsche Erklaerung\n\n3003:\nErklaerung aus dem Systemfile.\n");
        SetMessageFileDirectory(directory_.string());
    }
    void TearDown() override {
        SetMessageFileDirectory(CORVID_DATA_DIR);
        std::filesystem::remove_all(directory_);
    }
    void Write(const std::string& name, const std::string& body) {
        std::ofstream(directory_ / name) << "CORVID-MSG 1 UTF-8\n" << body;
    }
    std::filesystem::path directory_;
};
