#include "source/DefinedValuesParser.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

struct TDefineCase {
    const char* Script;
    const char* Expected;
};

class DefinedValuesParser : public testing::TestWithParam<TDefineCase> {};

TEST_P(DefinedValuesParser, SubstitutesDefinedNamesAndDropsTheDefineLines) {
    const std::string script = GetParam().Script;
    TDefinedValuesParser parser(script);
    parser.Parse();
    EXPECT_EQ(parser.Substituted(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefinedValuesParser,
    testing::Values(TDefineCase{"DEFINE a=5\nselect &&a", "select 5"},
                    TDefineCase{"define a = 5\nselect &&a + &&a", "select 5 + 5"},
                    TDefineCase{"DEFINE t=\"Order Details\" n=3\nselect top &&n * from [&&t]",
                                "select top 3 * from [Order Details]"},
                    TDefineCase{"DEFINE a=1\nselect &&b, &&a1", "select &&b, &&a1"},
                    TDefineCase{"select 'DEFINE x=1', &&x", "select 'DEFINE x=1', &&x"},
                    TDefineCase{"DEFINED a=1\nselect &&a", "DEFINED a=1\nselect &&a"},
                    TDefineCase{"select 1;\nselect 2", "select 1;\nselect 2"}));

TEST(DefinedValuesParser, KeepsEveryDefinitionOfEveryDefineLine) {
    const std::string script = "DEFINE a=1 b= 2\n  DEFINE c =\"x y\"\nselect 1";
    TDefinedValuesParser parser(script);
    parser.Parse();
    const TNameValueList& definitions = parser.Definitions();
    ASSERT_EQ(definitions.Size(), 3u);
    EXPECT_EQ(definitions.Value("a"), "1");
    EXPECT_EQ(definitions.Value("b"), "2");
    EXPECT_EQ(definitions.Value("c"), "x y");
}

} // namespace
} // namespace tabulex
