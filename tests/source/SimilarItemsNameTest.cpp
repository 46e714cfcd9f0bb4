// The name of a set of tables that fill one file together.
#include "source/SourceSetOptions.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

struct TNameCase {
    std::vector<std::string> Items;
    std::string Name;
};

TEST(SimilarItemsName, IsWhatTheTablesShareAtTheirStart) {
    const TNameCase cases[] = {
        {{"Sales2023", "Sales2024"}, "Sales"},
        {{"sales_2023", "Sales_2024", "SALES_2025"}, "sales"},
        {{"Orders", "OrderLines"}, "Order"},
        {{"Sales 1", "Sales 2"}, "Sales"},
        {{"Orders", "Orders"}, "Orders"},
        {{"Sales2023"}, "Sales2023"},
        {{"Customers", "Orders"}, "Tables"},
        {{"2023", "2024"}, "Tables"},
        {{}, "Tables"},
        // A shared start never ends inside a character.
        {{"Kunden\xC3\xA4", "Kunden\xC3\xB6"}, "Kunden"},
        {{"\xC3\x84pfel1", "\xC3\x84pfel2"}, "\xC3\x84pfel"},
    };
    for (const TNameCase& c : cases)
        EXPECT_EQ(SimilarItemsName(c.Items), c.Name) << ::testing::PrintToString(c.Items);
}

} // namespace
} // namespace tabulex
