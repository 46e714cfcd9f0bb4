/*
 * Checks file-writer behaviour shared by the text writer: date macros in file names, nested
 * folders created on demand, an existing file emptied with its old bytes kept in a .bak file, and
 * the description texts.
 */
#include "writer/FileWriter.h"

#include "support/TestSupport.h"
#include "writer/txt/TxtWriter.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

TEST(FileWriter, ExpandsDateMacrosInAnyLetterCase) {
    std::tm moment{};
    moment.tm_year = 2020 - 1900;
    // tm_mon counts from zero, so 2 gives month "03"; tm_year counts from 1900.
    moment.tm_mon = 2;
    moment.tm_mday = 3;
    moment.tm_hour = 4;
    moment.tm_min = 5;
    moment.tm_sec = 6;
    EXPECT_EQ(ExpandDateMacros("/x/orders_#yyyy##mm##dd#.csv", moment), "/x/orders_20200303.csv");
    EXPECT_EQ(ExpandDateMacros("#YYYY#-#Mm#_#hh##MI##ss#", moment), "2020-03_040506");
    // "#b#" is no macro and "yyyy" has no surrounding '#', so both stay as written; a lone '#'
    // also survives.
    EXPECT_EQ(ExpandDateMacros("a#b#yyyy.csv", moment), "a#b#yyyy.csv");
    EXPECT_EQ(ExpandDateMacros("#", moment), "#");
}

TEST(FileWriter, CreatesMissingFoldersLevelByLevel) {
    TTempDir dir;
    TTxtWriter writer;
    writer.SetFileName((dir / "a/b/c/out.txt").string());
    writer.SetEncoding("UTF-8");
    writer.DestFieldNames = {"X"};
    writer.BeforeWork();
    writer.BeginRecord();
    writer.SetValue(0, "v");
    writer.Write();
    writer.AfterWork();
    // One record with one field ends in CRLF; the read succeeds only because BeforeWork made
    // a/b/c.
    EXPECT_EQ(ReadBytes(dir / "a/b/c/out.txt"), "v\r\n");
}

TEST(FileWriter, EmptyOutputLeavesAnEmptyFile) {
    TTempDir dir;
    WriteBytes(dir / "out.txt", "a longer earlier file");
    TTxtWriter writer;
    writer.SetFileName((dir / "out.txt").string());
    writer.SetEncoding("ANSI");
    writer.BeforeWork();
    // No record is written, yet the old contents are moved to out.txt.bak and out.txt is left
    // empty.
    writer.AfterWork();
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "");
    EXPECT_EQ(ReadBytes(dir / "out.txt.bak"), "a longer earlier file");
}

TEST(FileWriter, DescriptionNamesTheExpandedFile) {
    TTxtWriter writer;
    writer.SetFileName("/tmp/plain.txt");
    EXPECT_EQ(writer.Description(), "To File: /tmp/plain.txt");
    EXPECT_EQ(writer.Describe(), "DataWriter class TTxtWriter\r\n Desc: To File: /tmp/plain.txt");
}

} // namespace
} // namespace tabulex::test
