#pragma once

#include <string>
#include <vector>

namespace tabulex {

//! Changes an Access file with CREATE TABLE, CREATE INDEX, INSERT ... VALUES and DROP TABLE
//! statements. A file written this way is whole or absent: a new file is written beside the
//! old one (its tables copied row by row, then the statements applied in order) and replaces
//! it only when every statement succeeded; any failure leaves the old file as it was. A
//! missing file is created (an .accdb name gives the ACE12 format, any other Jet4).
class TAccessFileWriter {
public:
    //! Throws EDbError (EDbSqlError for statements it cannot read) with a message naming the
    //! statement; files holding saved queries, relationships, linked tables, forms, reports
    //! or modules are refused, since the copy could not keep them.
    static void Apply(const std::string& path, const std::string& password,
                      const std::vector<std::string>& statements);
};

} // namespace tabulex
