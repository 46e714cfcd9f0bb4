#pragma once

#include "db/mdb/MdbProperties.h"
#include "model/FieldType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TMdbFile;

//! Access column type codes as stored in table definitions.
enum TMdbType : int {
    mtBool = 0x01,
    mtByte = 0x02,
    mtInt = 0x03,
    mtLong = 0x04,
    mtMoney = 0x05,
    mtFloat = 0x06,
    mtDouble = 0x07,
    mtDateTime = 0x08,
    mtBinary = 0x09,
    mtText = 0x0A,
    mtOle = 0x0B,
    mtMemo = 0x0C,
    mtGuid = 0x0F,
    mtNumeric = 0x10,
    mtComplex = 0x12,
    mtBigInt = 0x13,
    mtExtDateTime = 0x14,
};

//! One column of a table as this layer uses it.
struct TMdbColumn {
    std::string Name;
    int Type = 0;         //!< TMdbType code (for calculated columns: the result type)
    int Size = 0;         //!< bytes in the row (a Jet4 text column: 2 per character)
    int Precision = 0;    //!< Decimal precision
    int Scale = 0;        //!< Decimal scale
    int Number = 0;       //!< bit in the row's null mask, counting deleted columns
    int DisplayIndex = 0; //!< place in the table as Access shows it (gaps where deleted)
    int VarIndex = 0;     //!< entry in the row's table of variable-length offsets
    int FixedOffset = 0;  //!< offset in the fixed-length part of the row
    bool Fixed = false;   //!< stored in the fixed-length part
    bool AutoNumber = false;
    bool Calculated = false;  //!< stored with the calculated-value wrapper
    bool Required = false;    //!< the "Required" property
    std::string DefaultValue; //!< the "DefaultValue" property as stored
    std::string Description;  //!< the "Description" property
    //! Characters for text, bytes for binary and fixed types, 0 for long values.
    int Length = 0;
    TFieldType FieldType = ftUnknown;
    std::string DeclaredType; //!< the column's type in the SQLite schema
    std::string TypeName;     //!< DATA_TYPE of the "Columns" metadata
};

//! One index of a table.
struct TMdbIndex {
    std::string Name;
    bool Primary = false;
    bool Unique = false;
    std::vector<int> Columns; //!< positions in TMdbTable::Columns()
    std::vector<bool> Descending;
};

//! The definition of one table: columns, indexes and properties, read once per file and
//! shared by the cursors on it.
class TMdbTable {
public:
    //! Reads the definition at page defPage through libmdb (the handle's table, then its
    //! columns, then its indexes). lvProp is the object's LvProp blob (may be empty).
    //! Throws EDbDamaged when the definition cannot be read.
    static std::shared_ptr<const TMdbTable> Load(TMdbFile& file, std::int32_t id,
                                                 const std::string& name, std::string_view lvProp);

    std::int32_t Id() const { return FId; }
    const std::string& Name() const { return FName; }
    std::uint32_t DefPage() const { return static_cast<std::uint32_t>(FId) & 0x00FFFFFF; }
    const std::vector<TMdbColumn>& Columns() const { return FColumns; }
    const std::vector<TMdbIndex>& Indexes() const { return FIndexes; }
    const TMdbProperties& Properties() const { return FProperties; }
    //! Position of a column (name compared without regard to ASCII case), or -1.
    int ColumnIndex(std::string_view name) const;
    //! The row count the definition holds; only an estimate.
    std::uint32_t EstimatedRows() const { return FEstimatedRows; }
    //! True when rows carry the table of variable-length column offsets.
    bool HasVariableColumns() const { return FVariableColumns > 0; }

private:
    std::int32_t FId = 0;
    std::string FName;
    std::vector<TMdbColumn> FColumns;
    std::vector<TMdbIndex> FIndexes;
    TMdbProperties FProperties;
    std::uint32_t FEstimatedRows = 0;
    int FVariableColumns = 0;
};

} // namespace tabulex
