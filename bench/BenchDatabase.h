#pragma once

// The large Access files of the benchmarks, written by the program's own Access writer: one
// table "Bench" of ROWS rows x 10 columns (Long, Text, Double, Currency, Date/Time, Yes/No,
// Integer, Decimal, short Text, Memo on every tenth row) with a primary key on Id and an
// index on Code. The format follows the file name (.mdb Jet4, .accdb ACE12).
#include "db/mdb/MdbDatabaseWriter.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

namespace tabulex::bench {

//! The process's peak resident memory so far, in KB.
inline long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline TMdbNewTable BenchTableDefinition(bool indexes = true) {
    using T = TMdbColumnType;
    TMdbNewTable table;
    table.Name = "Bench";
    const std::pair<const char*, T> columns[] = {
        {"Id", T::Long},        {"Name", T::Text}, {"Measure", T::Double}, {"Price", T::Money},
        {"Stamp", T::DateTime}, {"Flag", T::Bool}, {"Small", T::Int},      {"Amount", T::Numeric},
        {"Code", T::Text},      {"Note", T::Memo}};
    for (const auto& [name, type] : columns) {
        TMdbNewColumn column;
        column.Name = name;
        column.Type = type;
        column.Characters = std::string(name) == "Code" ? 10 : 40;
        column.Precision = 12;
        column.Scale = 2;
        table.Columns.push_back(column);
    }
    // A primary key and a text index, as real tables have: their pages are part of the work.
    TMdbNewIndex key;
    key.Name = "PrimaryKey";
    key.Columns = {"Id"};
    key.Primary = true;
    key.Unique = true;
    TMdbNewIndex code;
    code.Name = "ixCode";
    code.Columns = {"Code"};
    if (indexes)
        table.Indexes = {key, code};
    return table;
}

// Sets a value in place, keeping its buffer: the rows are made in the timed loop, and
// making them should cost little next to writing them.
inline void SetValue(TMdbInput& value, std::string_view text) {
    if (value)
        value->assign(text);
    else
        value.emplace(text);
}

// Appends the decimal digits of a whole number.
inline char* PutNumber(char* at, long number) {
    return std::to_chars(at, at + 24, number).ptr;
}

//! The values of row i (Id = i + 1).
inline void BenchRow(long i, std::vector<TMdbInput>& values) {
    values.resize(10);
    char text[64];
    auto set = [&](std::size_t column, const char* end) {
        SetValue(values[column], std::string_view(text, static_cast<std::size_t>(end - text)));
    };
    set(0, PutNumber(text, i + 1));
    char* at = std::copy_n("Customer name number ", 21, text);
    set(1, PutNumber(at, i));
    // As "%f" writes it: six decimals.
    set(2, std::to_chars(text, text + sizeof text, static_cast<double>(i) * 0.25,
                         std::chars_format::fixed, 6)
               .ptr);
    set(3, std::copy_n(".25", 3, PutNumber(text, i % 100000)));
    char stamp[] = "2000-00-00 00:00:00";
    auto two = [&](std::size_t at, long v) {
        stamp[at] = static_cast<char>('0' + v / 10);
        stamp[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(2, i % 100);
    two(5, i % 12 + 1);
    two(8, i % 28 + 1);
    two(11, i % 24);
    two(14, i % 60);
    SetValue(values[4], std::string_view(stamp, sizeof stamp - 1));
    SetValue(values[5], i % 2 ? "True" : "False");
    set(6, PutNumber(text, i % 30000));
    set(7, std::copy_n(".50", 3, PutNumber(text, i % 1000000)));
    text[0] = 'C';
    set(8, PutNumber(text + 1, i % 100000));
    if (i % 10 == 0) {
        at = std::copy_n("A short memo for row ", 21, text);
        set(9, PutNumber(at, i));
    } else {
        values[9].reset();
    }
}

//! Writes the benchmark database of `rows` rows to path (replacing it).
inline void WriteBenchDatabase(const std::filesystem::path& path, long rows, bool indexes = true) {
    std::filesystem::remove(path);
    TMdbDatabaseWriter writer(path, TMdbDatabaseWriter::FormatFor(path));
    auto& table = writer.CreateTable(BenchTableDefinition(indexes));
    std::vector<TMdbInput> values;
    for (long i = 0; i < rows; ++i) {
        BenchRow(i, values);
        table.Insert(values);
    }
    writer.Commit();
}

//! The shared Access fixtures beside the project; TABULEX_FIXTURES overrides the place.
inline std::filesystem::path FixturesDir() {
    if (const char* dir = std::getenv("TABULEX_FIXTURES"); dir && *dir)
        return dir;
    return std::filesystem::path(TABULEX_SOURCE_DIR) / ".." / "shared" / "fixtures" / "access";
}

} // namespace tabulex::bench
