/*
 * Builds a new Jet4 (.mdb) or ACE12 (.accdb) database from nothing. The constructor reserves the
 * header and global usage-map pages and creates the catalog and the other system tables. Callers
 * then add and fill tables through CreateTable, and Commit writes everything out. Commit must run
 * last: it inserts the catalog rows, flushes each table's data and indexes, packs each table's
 * page lists into usage-map rows on shared map pages, and writes the table definitions that point
 * at those rows. Only then does it write the global free-page map and the header, which depend on
 * the final page count and the creation time.
 */
#include "db/mdb/MdbDatabaseWriter.h"

#include "db/DbError.h"
#include "db/mdb/MdbHeader.h"
#include "platform/Calendar.h"
#include "platform/Strings.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tabulex {

namespace {

// Catalog ids of the containers every database has.
constexpr std::uint32_t kRootId = 0x0F000000;
constexpr std::uint32_t kTablesId = 0x0F000001;
constexpr std::uint32_t kDatabasesId = 0x0F000002;
constexpr std::uint32_t kRelationshipsId = 0x0F000003;
constexpr std::uint32_t kMSysDbId = 0x10000000;
constexpr std::uint32_t kSystemFlag = 0x80000000;
constexpr std::uint32_t kCatalogPage = 2;
// Object types in MSysObjects.
constexpr int kTableType = 1;
constexpr int kDatabaseType = 2;
constexpr int kContainerType = 3;

// Bits a usage-map page holds after its 4-byte header, one bit per database page.
constexpr std::size_t kMapPageBits = (kMdbPageSize - 4) * 8;
// Largest span of pages an inline usage-map row may cover before the map moves to separate map
// pages.
constexpr std::size_t kInlineMapBits = 3900 * 8;
constexpr std::size_t kMaxPassword = 20; // characters Jet4 keeps

// The character count only matters for text columns; other types ignore it.
TMdbNewColumn Col(std::string name, TMdbColumnType type, std::uint16_t characters = 255) {
    TMdbNewColumn c;
    c.Name = std::move(name);
    c.Type = type;
    c.Characters = characters;
    return c;
}

// WriteCatalog fills rows by position, so this column order is relied on: values 0–7 run from Id
// through Flags, and index 14 is LvProp.
TMdbNewTable CatalogTable() {
    using T = TMdbColumnType;
    return {"MSysObjects",
            {Col("Id", T::Long), Col("ParentId", T::Long), Col("Name", T::Text),
             Col("Type", T::Int), Col("DateCreate", T::DateTime), Col("DateUpdate", T::DateTime),
             Col("Owner", T::Binary), Col("Flags", T::Long), Col("Database", T::Memo),
             Col("Connect", T::Memo), Col("ForeignName", T::Text), Col("RmtInfoShort", T::Binary),
             Col("RmtInfoLong", T::Ole), Col("Lv", T::Ole), Col("LvProp", T::Ole),
             Col("LvModule", T::Ole), Col("LvExtra", T::Ole)},
            {}};
}

// Each is given the next allocated page as its definition page, which WriteCatalog also uses as
// its catalog Id.
std::vector<TMdbNewTable> OtherSystemTables() {
    using T = TMdbColumnType;
    return {
        {"MSysACEs",
         {Col("ACM", T::Long), Col("FInheritable", T::Bool), Col("ObjectId", T::Long),
          Col("SID", T::Binary)},
         {}},
        {"MSysQueries",
         {Col("Attribute", T::Byte), Col("Expression", T::Memo), Col("Flag", T::Int),
          Col("LvExtra", T::Ole), Col("Name1", T::Text), Col("Name2", T::Text),
          Col("ObjectId", T::Long), Col("Order", T::Binary)},
         {}},
        {"MSysRelationships",
         {Col("ccolumn", T::Long), Col("grbit", T::Long), Col("icolumn", T::Long),
          Col("szColumn", T::Text), Col("szObject", T::Text), Col("szReferencedColumn", T::Text),
          Col("szReferencedObject", T::Text), Col("szRelationship", T::Text)},
         {}},
    };
}

// Current time as a date serial in whole seconds: the day count between the two epochs plus
// seconds/86400. For example, 12 hours after the system clock's epoch gives unixDay + 0.5.
double NowSerial() {
    using namespace std::chrono;
    const auto seconds =
        duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    const std::int64_t unixDay = DaysFromCivil(1970, 1, 1) - DaysFromCivil(1899, 12, 30);
    return static_cast<double>(unixDay) + static_cast<double>(seconds) / 86400.0;
}

// For example, serial 2.75 gives day 2 and 64800 seconds, so the time part is 18:00:00.
std::string SerialText(double serial) {
    // Whole seconds are enough for the catalog's dates.
    const auto day = static_cast<std::int64_t>(std::floor(serial));
    auto seconds = static_cast<std::int64_t>(std::llround((serial - day) * 86400.0));
    const std::int64_t base = DaysFromCivil(1899, 12, 30) + day;
    int y = 0;
    int m = 0;
    int d = 0;
    CivilFromDays(base, y, m, d);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld", y, m, d,
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// Encodes text the way a Memo column stores it; the property names and the AccessVersion value use
// this form.
std::string Utf16(const std::string& text) {
    return MdbEncodeVariable(Col("text", TMdbColumnType::Memo), text);
}

// The database's own properties, kept in MSysDb's LvProp: the file format version Access
// reads to tell an Access 2002-2003 file (which ACE12 files also declare), and the name
// AutoCorrect settings Access writes into every new database, switched off.
std::string DatabaseProperties() {
    // One record per entry; each name is referred to by its position in this array.
    struct TProperty {
        const char* Name;
        std::uint8_t Type; // 0x01 Yes/No, 0x04 Long, 0x0A text
        std::string Value;
    };
    std::string zero(4, '\0');
    const TProperty properties[] = {
        {"AccessVersion", 0x0A, Utf16("09.50")},
        {"Perform Name AutoCorrect", 0x04, zero},
        {"Track Name AutoCorrect Info", 0x04, zero},
    };
    std::string names;
    std::string records;
    std::uint32_t index = 0;
    // Each record is a u16 total length (8 header bytes plus the value), a zero byte, the type,
    // the u16 name index and the u16 value size, followed by the value; a 4-byte Long therefore
    // gives a record length of 12.
    for (const auto& p : properties) {
        const std::string name = Utf16(p.Name);
        AppendU16(names, static_cast<std::uint32_t>(name.size()));
        names += name;
        AppendU16(records, static_cast<std::uint32_t>(8 + p.Value.size()));
        AppendU8(records, 0);
        AppendU8(records, p.Type);
        AppendU16(records, index++);
        AppendU16(records, static_cast<std::uint32_t>(p.Value.size()));
        records += p.Value;
    }
    // A chunk is a u32 size that includes its own 6-byte header, a u16 chunk type, then the body.
    auto chunk = [](std::uint32_t type, const std::string& body) {
        std::string c;
        AppendU32(c, static_cast<std::uint32_t>(body.size() + 6));
        AppendU16(c, type);
        return c + body;
    };
    std::string own;
    AppendU32(own, 6); // the unnamed block of the object itself
    AppendU16(own, 0);
    // The blob is the magic bytes, then the names chunk, then the data chunk holding the object's
    // own empty block followed by the records.
    return std::string("MR2\0", 4) + chunk(0x80, names) + chunk(0x00, own + records);
}

// Access counts a name's length in characters, not in the bytes of its UTF-8.
bool ValidName(std::string_view name) {
    // Only bytes that are not UTF-8 continuation bytes are counted, so "Größe" is 7 bytes but 5
    // characters.
    std::size_t characters = 0;
    for (const char c : name)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (name.empty() || characters > 64 || name.front() == ' ')
        return false;
    for (const char c : name)
        if (c == '.' || c == '!' || c == '`' || c == '[' || c == ']' ||
            static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

} // namespace

// The extension is compared without regard to case; any extension other than .accdb, or none at
// all, gives Jet4.
TMdbNewFormat TMdbDatabaseWriter::FormatFor(const std::filesystem::path& path) {
    return SameText(path.extension().string(), ".accdb") ? TMdbNewFormat::Ace12
                                                         : TMdbNewFormat::Jet4;
}

// FCreated is fixed once, so the catalog dates, the header date and the password mask all use the
// same moment.
TMdbDatabaseWriter::TMdbDatabaseWriter(const std::filesystem::path& path, TMdbNewFormat format,
                                       std::string password)
    : FFile(path), FFormat(format), FPassword(std::move(password)), FCreated(NowSerial()) {
    if (!FPassword.empty() && FFormat == TMdbNewFormat::Ace12)
        throw EDbError("A password for a new .accdb database needs Office encryption, which "
                       "this program does not write; create an .mdb file for a password.");
    TMdbNewColumn probe = Col("password", TMdbColumnType::Memo);
    // The length is checked in encoded bytes, two per character, against the 40-byte password area
    // of the header.
    if (MdbEncodeVariable(probe, FPassword).size() > 2 * kMaxPassword)
        throw EDbError("An Access database password has at most 20 characters.");
    // These two allocations must come before any other, because WriteHeader and WriteGlobalMap
    // later write these pages as pages 0 and 1.
    FFile.Allocate(); // header
    FFile.Allocate(); // global usage map
    CreateSystemTables();
}

TMdbDatabaseWriter::~TMdbDatabaseWriter() = default;

void TMdbDatabaseWriter::CreateSystemTables() {
    // The catalog is created first, because WriteCatalog takes FSystemTables.front() as the
    // catalog.
    const std::uint32_t catalog = FFile.Allocate();
    const bool ace = FFormat == TMdbNewFormat::Ace12;
    FSystemTables.push_back(
        std::make_unique<TMdbTableWriter>(CatalogTable(), catalog, true, ace, FFile));
    for (auto& table : OtherSystemTables())
        FSystemTables.push_back(std::make_unique<TMdbTableWriter>(
            std::move(table), FFile.Allocate(), true, ace, FFile));
}

// Searches user tables, then system tables, ignoring case, so a new table cannot take a system
// table's name.
TMdbTableWriter* TMdbDatabaseWriter::FindTable(std::string_view name) {
    for (auto* list : {&FTables, &FSystemTables})
        for (auto& table : *list)
            if (SameText(table->Definition().Name, name))
                return table.get();
    return nullptr;
}

// Only user tables can be dropped. The table is flushed before it is erased. Because WriteCatalog
// and Commit walk only what stays in FTables, a dropped table gets no catalog row and no
// definition.
void TMdbDatabaseWriter::DropTable(std::string_view name) {
    for (auto it = FTables.begin(); it != FTables.end(); ++it)
        if (SameText((*it)->Definition().Name, name)) {
            (*it)->Flush();
            FTables.erase(it);
            return;
        }
    throw EDbError("The table \"" + std::string(name) + "\" does not exist.");
}

// Throws on the first rule broken: an invalid name or the MSys prefix, no columns, more than 255
// columns, an invalid column name, or two column names that match ignoring case.
void MdbCheckNewTable(const TMdbNewTable& table) {
    if (!ValidName(table.Name))
        throw EDbError("\"" + table.Name + "\" is not a valid Access table name.");
    // Access takes tables named so for its own and hides them.
    if (table.Name.size() >= 4 && SameText(std::string_view(table.Name).substr(0, 4), "MSys"))
        throw EDbError("\"" + table.Name +
                       "\" is not a valid table name: names beginning with MSys are kept for "
                       "Access's own tables.");
    if (table.Columns.empty())
        throw EDbError("The table \"" + table.Name + "\" has no columns.");
    if (table.Columns.size() > 255)
        throw EDbError("The table \"" + table.Name + "\" has more than 255 columns.");
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const auto& column = table.Columns[i];
        if (!ValidName(column.Name))
            throw EDbError("\"" + column.Name + "\" is not a valid column name (table \"" +
                           table.Name + "\").");
        for (std::size_t j = 0; j < i; ++j)
            if (SameText(table.Columns[j].Name, column.Name))
                throw EDbError("The table \"" + table.Name + "\" has two columns named \"" +
                               column.Name + "\".");
    }
}

TMdbTableWriter& TMdbDatabaseWriter::CreateTable(TMdbNewTable table) {
    MdbCheckNewTable(table);
    if (FindTable(table.Name))
        throw EDbError("The table \"" + table.Name + "\" already exists.");
    // The definition page is allocated here, and its number becomes the table's catalog Id. The
    // returned reference stays valid while the table is kept, because the vector holds
    // unique_ptrs.
    FTables.push_back(std::make_unique<TMdbTableWriter>(std::move(table), FFile.Allocate(), false,
                                                        FFormat == TMdbNewFormat::Ace12, FFile));
    return *FTables.back();
}

void TMdbDatabaseWriter::WriteCatalog() {
    TMdbTableWriter& catalog = *FSystemTables.front();
    const std::string created = SerialText(FCreated);
    // Ids and flags are written as signed 32-bit text, so kSystemFlag becomes "-2147483648". Owner
    // is left NULL.
    auto add = [&](std::uint32_t id, std::uint32_t parent, const std::string& name, int type,
                   std::uint32_t flags, const std::string& properties = {}) {
        std::vector<TMdbInput> row = {std::to_string(static_cast<std::int32_t>(id)),
                                      std::to_string(static_cast<std::int32_t>(parent)),
                                      name,
                                      std::to_string(type),
                                      created,
                                      created,
                                      std::nullopt,
                                      std::to_string(static_cast<std::int32_t>(flags))};
        if (!properties.empty()) {
            // The columns between Flags and LvProp stay default-constructed; the rest of the row
            // is only extended when there are properties.
            row.resize(15);
            row[14] = properties; // LvProp
        }
        catalog.Insert(row);
    };
    add(kTablesId, kRootId, "Tables", kContainerType, kSystemFlag);
    add(kDatabasesId, kRootId, "Databases", kContainerType, kSystemFlag);
    add(kRelationshipsId, kRootId, "Relationships", kContainerType, kSystemFlag);
    add(kMSysDbId, kDatabasesId, "MSysDb", kDatabaseType, kSystemFlag, DatabaseProperties());
    for (const auto& table : FSystemTables)
        add(table->DefinitionPage(), kTablesId, table->Definition().Name, kTableType, kSystemFlag);
    const char* containers[] = {"DataAccessPages", "Forms",   "Modules",
                                "Reports",         "Scripts", "SysRel"};
    // The document containers take ids counting up from 0x80000000 and carry no system flag.
    std::uint32_t id = 0x80000000;
    for (const char* name : containers)
        add(id++, kRootId, name, kContainerType, 0);
    for (const auto& table : FTables)
        add(table->DefinitionPage(), kTablesId, table->Definition().Name, kTableType, 0,
            table->PropertiesBlob());
}

// Packs map rows onto a shared map page and starts a new page when the row no longer fits. The
// page stays open between calls, so whoever finishes must write the last page; Commit does this.
// Returns the row's pointer (page and row).
std::uint32_t TMdbDatabaseWriter::PutMapRow(const std::string& row) {
    if (FMapOpen && !FMapPage.Fits(row.size())) {
        FFile.Write(FMapPageNumber, FMapPage.Bytes());
        FMapOpen = false;
    }
    if (!FMapOpen) {
        FMapPage.Reset(0);
        FMapPageNumber = FFile.Allocate();
        FMapOpen = true;
    }
    return MdbRowPointer(FMapPageNumber, FMapPage.Add(row));
}

// Gives a row of type 0x01 followed by one u32 page number per map page. Bit b falls on map page b
// / kMapPageBits. A map page with no bit set is not allocated and is listed as 0.
std::string TMdbDatabaseWriter::ReferenceMapRow(const std::vector<bool>& bits) {
    // Each usage-map page covers a fixed run of pages; the row lists the map pages in order.
    const std::size_t count =
        std::max<std::size_t>(1, (bits.size() + kMapPageBits - 1) / kMapPageBits);
    std::string row;
    AppendU8(row, 0x01);
    for (std::size_t m = 0; m < count; ++m) {
        const std::size_t first = m * kMapPageBits;
        bool any = false;
        TMdbPageBytes page{};
        // Each map page starts with these two bytes; its bitmap begins at offset 4.
        page[0] = 0x05;
        page[1] = 0x01;
        for (std::size_t b = first; b < std::min(bits.size(), first + kMapPageBits); ++b)
            if (bits[b]) {
                page[4 + (b - first) / 8] |= static_cast<std::uint8_t>(1 << ((b - first) % 8));
                any = true;
            }
        if (!any) {
            AppendU32(row, 0);
            continue;
        }
        const std::uint32_t number = FFile.Allocate();
        FFile.Write(number, page.data());
        AppendU32(row, number);
    }
    return row;
}

// Expects the pages in ascending order, because front and back are taken as the lowest and
// highest. Inline rows have type 0x00, a start page rounded down to a multiple of 8, and a bitmap
// of at least 64 bytes. For example, pages {10, 11, 20} give start 8 and span 13, with byte 0 =
// 0x0C and byte 1 = 0x10. An empty list gives start 0 and 64 zero bytes.
std::string TMdbDatabaseWriter::OwnedMapRow(const std::vector<std::uint32_t>& pages) {
    const std::uint32_t start = pages.empty() ? 0 : (pages.front() & ~7u);
    const std::size_t span = pages.empty() ? 0 : pages.back() - start + 1;
    if (span > kInlineMapBits) {
        // The bit vector starts at page 0, so page numbers index it directly.
        std::vector<bool> bits(pages.back() + 1, false);
        for (const auto p : pages)
            bits[p] = true;
        return ReferenceMapRow(bits);
    }
    std::string row;
    AppendU8(row, 0x00);
    AppendU32(row, start);
    std::string bitmap(std::max<std::size_t>(64, (span + 7) / 8), '\0');
    for (const auto p : pages)
        bitmap[(p - start) / 8] =
            static_cast<char>(bitmap[(p - start) / 8] | (1 << ((p - start) % 8)));
    return row + bitmap;
}

// Builds the header page: the engine name at offset 4, a format byte, the code page, the password,
// the sort order and the creation serial.
void TMdbDatabaseWriter::WriteHeader() {
    TMdbPageBytes page{};
    page[1] = 0x01;
    const char* engine = FFormat == TMdbNewFormat::Ace12 ? "Standard ACE DB" : "Standard Jet DB";
    std::memcpy(page.data() + 4, engine, 15);
    page[0x14] = FFormat == TMdbNewFormat::Ace12 ? 0x02 : 0x01;
    PutU16(page.data() + 0x3C, 1252);
    // The password is masked with the whole days of the creation date.
    const auto day = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(FCreated)));
    std::uint8_t mask[4];
    PutU32(mask, day);
    TMdbNewColumn probe = Col("password", TMdbColumnType::Memo);
    const std::string password = MdbEncodeVariable(probe, FPassword);
    for (std::size_t i = 0; i < 2 * kMaxPassword; ++i) {
        const auto byte = i < password.size() ? static_cast<std::uint8_t>(password[i]) : 0;
        page[0x42 + i] = byte ^ mask[i % 4];
    }
    PutU16(page.data() + 0x6E, 0x0409); // General sort order
    PutDouble(page.data() + 0x72, FCreated);
    static constexpr std::uint8_t kMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
    // RC4 over the 128 bytes from 0x18 covers the masked password, the sort order and the creation
    // date. It runs after they are written, so they are stored in encrypted form.
    MdbRc4(kMaskKey, 4, page.data() + 0x18, 128);
    FFile.Write(0, page.data());
}

// Must run after every allocation, because it reads the final page count.
void TMdbDatabaseWriter::WriteGlobalMap() {
    // Page 1 row 0 marks the free pages: none inside the file, all beyond it.
    TMdbDataPage page(1);
    const std::uint32_t used = FFile.PageCount();
    std::string row;
    // For example, with 5 pages in use the bitmap is 64 bytes and bits 5 through 511 are set. The
    // bitmap gets 8 spare bytes beyond the used pages, and its size is never below 64 bytes.
    if (used + 64 <= kInlineMapBits) {
        AppendU8(row, 0x00);
        AppendU32(row, 0);
        std::string bitmap(std::max<std::size_t>(64, (used + 7) / 8 + 8), '\0');
        for (std::size_t b = used; b < bitmap.size() * 8; ++b)
            bitmap[b / 8] = static_cast<char>(bitmap[b / 8] | (1 << (b % 8)));
        row += bitmap;
    } else {
        // All bits are clear, so ReferenceMapRow allocates no map pages, and the page count read
        // above stays correct.
        row = ReferenceMapRow(std::vector<bool>(FFile.PageCount(), false));
    }
    page.Add(row);
    FFile.Write(1, page.Bytes());
}

// The order matters. Catalog rows are inserted before the flushes so that they get written. Data
// and indexes are flushed before their page lists are read. Map rows are placed before the
// definitions that refer to them. The global map and the header come last. A second call does
// nothing.
void TMdbDatabaseWriter::Commit() {
    if (FCommitted)
        return;
    WriteCatalog();
    std::vector<TMdbTableWriter*> all;
    for (auto* list : {&FSystemTables, &FTables})
        for (auto& table : *list) {
            table->Flush();
            table->WriteIndexes();
            all.push_back(table.get());
        }
    struct TMaps {
        // Row pointers of the table's owned-pages map and its empty free-pages map.
        std::uint32_t Owned = 0;
        std::uint32_t Free = 0;
        std::vector<std::uint32_t> Indexes;
    };
    std::vector<TMaps> maps;
    for (auto* table : all) {
        TMaps m;
        m.Owned = PutMapRow(OwnedMapRow(table->DataPages()));
        m.Free = PutMapRow(OwnedMapRow({}));
        for (std::size_t n = 0; n < table->StoredIndexCount(); ++n)
            m.Indexes.push_back(PutMapRow(OwnedMapRow(table->IndexPages(n))));
        maps.push_back(std::move(m));
    }
    // The last map page is still open after PutMapRow and is written here.
    if (FMapOpen)
        FFile.Write(FMapPageNumber, FMapPage.Bytes());
    FMapOpen = false;
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->WriteDefinition(maps[i].Owned, maps[i].Free, maps[i].Indexes);
    WriteGlobalMap();
    WriteHeader();
    FFile.Commit();
    FCommitted = true;
}

} // namespace tabulex
