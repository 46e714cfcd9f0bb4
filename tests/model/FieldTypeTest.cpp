/*
 * Checks field-type names and categories. FieldTypeName gives each enumerator's own spelling, and
 * gives ftUnknown for a code outside the enum. The Is*FieldType predicates sort types into
 * numeric, large-object and date-time sets.
 */
#include "model/FieldType.h"

#include <gtest/gtest.h>

namespace tabulex {

TEST(FieldType, NamesFollowTheCodeOrder) {
    EXPECT_EQ(FieldTypeName(ftUnknown), "ftUnknown");
    EXPECT_EQ(FieldTypeName(ftLargeint), "ftLargeint");
    EXPECT_EQ(FieldTypeName(ftSingle), "ftSingle");
    // Fixes the numeric code of ftSingle, so the enum order the names follow stays the same.
    EXPECT_EQ(static_cast<int>(ftSingle), 51);
    // 200 is past the last enumerator, so it falls back to "ftUnknown".
    EXPECT_EQ(FieldTypeName(static_cast<TFieldType>(200)), "ftUnknown");
}

TEST(FieldType, NumericSetLeavesOutTheUnsignedAndDecimalTypes) {
    for (TFieldType t : {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc,
                         ftLargeint, ftShortint})
        EXPECT_TRUE(IsNumericFieldType(t)) << FieldTypeName(t);
    // ftFMTBcd, ftLongWord, ftByte, ftExtended and ftSingle are kept out of the numeric set, along
    // with binary and string types.
    for (TFieldType t : {ftFMTBcd, ftLongWord, ftByte, ftExtended, ftSingle, ftBytes, ftString})
        EXPECT_FALSE(IsNumericFieldType(t)) << FieldTypeName(t);
    EXPECT_TRUE(IsLargeObjectFieldType(ftWideMemo));
    EXPECT_TRUE(IsLargeObjectFieldType(ftBlob));
    // Binary, but not a large object.
    EXPECT_FALSE(IsLargeObjectFieldType(ftBytes));
    EXPECT_TRUE(IsDateTimeFieldType(ftTimeStampOffset));
}

} // namespace tabulex
