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
inline std::vector<std::string> ReadableFixtures() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FixturesDir())) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".mdb" && ext != ".accdb")
            continue;
        const std::string relative =
            std::filesystem::relative(entry.path(), FixturesDir()).generic_string();
        if (relative.rfind("encrypted/", 0) == 0 ||
            relative.find("with-password") != std::string::npos)
            continue;
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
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
