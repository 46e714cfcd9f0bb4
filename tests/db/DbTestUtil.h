#pragma once

#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Helpers of the database tests; a namespace of their own keeps their names apart from the
// helpers of other test folders, which share one test binary.
namespace tabulex::dbtest {

using test::Fixture;
using test::FixturesDir;
using test::RunCommand;
using test::ShellQuote;

//! Every readable fixture database (the encrypted ones left out), relative to the fixtures.
//! A fixed list: tests are listed before they run, and listing must not need the files.
inline std::vector<std::string> ReadableFixtures() {
    return {"V1997/test.mdb",
            "V2000/empty.mdb",
            "V2000/numeric.mdb",
            "V2000/test.mdb",
            "V2003/empty.mdb",
            "V2003/numeric.mdb",
            "V2003/test.mdb",
            "V2007/empty.accdb",
            "V2007/numeric.accdb",
            "V2007/test.accdb",
            "V2010/complex.accdb",
            "V2010/empty.accdb",
            "V2010/numeric.accdb",
            "V2010/test.accdb",
            "V2016/attachments.accdb",
            "V2016/bigint.accdb",
            "V2016/currency.accdb",
            "V2016/empty.accdb",
            "V2016/longtext.accdb",
            "V2016/withdeletedcol.accdb",
            "V2016/withinsertedcol.accdb",
            "V2019/extdate.accdb",
            "password/V1997_no-password.mdb",
            "password/V2000_no-password.mdb",
            "password/V2003_no-password.mdb",
            "password/V2010_no-password.accdb",
            "queries/accessLike.mdb",
            "queries/parameters.accdb",
            "queries/pivot.mdb",
            "queries/queryTestV1997.mdb",
            "queries/queryTestV2003.mdb",
            "queries/queryTestV2010.accdb"};
}

//! A CSV text split into records and fields ("" doubles a quote inside quotes).
inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\n') {
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
            any = false;
        } else if (c != '\r') {
            field += c;
            any = true;
        }
    }
    if (any || !record.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

//! The reference reader's rows of a table: header first, dates as 'YYYY-MM-DD HH:MM:SS',
//! bytes as hexadecimal.
inline std::vector<std::vector<std::string>> MdbExport(const std::filesystem::path& file,
                                                       const std::string& table) {
    const std::string command =
        "/usr/bin/mdb-export -D '%Y-%m-%d %H:%M:%S' -T '%Y-%m-%d %H:%M:%S' -b hex " +
        ShellQuote(file.string()) + " " + ShellQuote(table);
    return ParseCsv(RunCommand(command + " 2>/dev/null").Output);
}

//! Bytes as upper-case hex pairs separated by blanks ("7F 4A 01").
inline std::string Hex(std::string_view bytes) {
    static const char* const digits = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        if (!hex.empty())
            hex.push_back(' ');
        hex.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        hex.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return hex;
}

} // namespace tabulex::dbtest
