/*
 * Tests that the session object factory creates export options by registered destination type, and
 * that each failure names the type it could not make. Further checks cover session file
 * extensions, file dialog filters, splitting convert types into source and destination, and the
 * error for a destination set it cannot build.
 */
#include "app/ClassRegistry.h"
#include "app/DumpwellSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"
#include "writer/FileExportOptions.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/txt/TxtExportOptions.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

// Returns the thrown exception's text, or "no error" when the action completes, so an unexpected
// success fails the comparison with a readable value.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(SessionObjectFactory, CreatesByRegisteredNameAndNamesWhatItCannot) {
    TDumpwellSessionObjectFactory factory;
    // Three destination types map to the one text options class.
    for (const char* type : {"Txt", "Csv", "Tsv"})
        EXPECT_NE(dynamic_cast<TTxtExportOptions*>(factory.NewFileExportOptions(type).get()),
                  nullptr)
            << type;
    EXPECT_EQ(Message([&] { factory.NewFileExportOptions("Pdf"); }),
              "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error "
              "DestType/ClassType: Pdf/FileExportOptions");
    EXPECT_EQ(Message([&] { factory.GetDestTypeClass("Txt", "Nothing"); }),
              "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error "
              "DestType/ClassType: Txt/Nothing");
    EXPECT_EQ(Message([] { TClassRegistry::Instance().CreateByName("UNope.TNope"); }),
              "Can not find class type: UNope.TNope");
    // The class exists but has the wrong type, so the message names its real type.
    EXPECT_EQ(Message([] {
                  TClassRegistry::Instance().CreateAs<TFileExportOptions>(
                      "USchemaChoiceOptions.TSchemaChoiceOptions", "TFileExportOptions");
              }),
              "Cast Error: TObject to TFileExportOptions, Real type: TSchemaChoiceOptions");
}

TEST(SessionObjectFactory, SessionTypesAndSetTypes) {
    TDumpwellSessionObjectFactory factory;
    EXPECT_EQ(factory.TypeOfExtension(".ula"), "TableSetToSelectFileSet");
    EXPECT_TRUE(factory.IsSessionFile("/x/a.uld"));
    // The extension match is case-sensitive: ".ULD" is not a session file.
    EXPECT_FALSE(factory.IsSessionFile("/x/a.ULD"));
    EXPECT_EQ(factory.FileSettingOf("QueryToSelectFile").Filter,
              "Export From Query Session(*.ulq)|*.ulq");
    // "TableSetToSelectFileSet" splits into SourceType "TableSet" and DestType "SelectFileSet".
    auto type = TConvertTypeOptions::FromConvertType("TableSetToSelectFileSet");
    EXPECT_EQ(type->SourceType, "TableSet");
    EXPECT_EQ(type->DestType, "SelectFileSet");
    EXPECT_TRUE(type->IsNToN());
    type->DestType = "Csv";
    type->SourceType = "Table";
    EXPECT_TRUE(type->Is1To1());
    type->DestType = "CsvSet";
    // The message shows the unchanged ConvertType next to the edited SourceType and DestType, and
    // an empty SourceStoreType.
    EXPECT_EQ(Message([&] { factory.NewDestSetOptions(*type); }),
              "TConvertSessionObjectFactory.NewDestSetOptions Error ConvertTypeOptions: "
              "ConvertType: TableSetToSelectFileSet, SourceType: Table, DestType: CsvSet, "
              "SourceStoreType: ");
}

} // namespace
} // namespace tabulex
