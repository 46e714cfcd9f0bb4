#pragma once

#include <cstdint>
#include <string_view>

namespace tabulex {

//! Field-type codes 0 to 51 of the data-access vocabulary; the order is part of saved data.
enum TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle,
};

//! The type's name, e.g. "ftInteger"; "ftUnknown" for codes outside the range.
std::string_view FieldTypeName(TFieldType type);

bool IsBinaryFieldType(TFieldType type);
bool IsMemoFieldType(TFieldType type);
bool IsLargeObjectFieldType(TFieldType type);
bool IsDateTimeFieldType(TFieldType type);
//! Only these count as numbers for the writers; ftFMTBcd, ftByte and friends do not.
bool IsNumericFieldType(TFieldType type);

} // namespace tabulex
