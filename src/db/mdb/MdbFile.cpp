/*
 * Opens an Access database for reading, either by mapping a file or from an image held in memory,
 * then, in Initialise, parses the header, checks the password or sets up Office decryption, picks
 * the decoder for Jet3 text, opens a libmdb handle over the bytes and reads the catalog, in that
 * order. ReadPage serves pages, undoing Jet's RC4 page encoding or decrypting through the cipher
 * with a small ring cache, while ReadScanPage copies plain pages with pread. Table definitions and
 * complex column values are read on first use and cached by id; a complex column that failed once
 * keeps failing with the same message.
 */
#include "db/mdb/MdbFile.h"

#include "db/DbError.h"
#include "db/mdb/MdbCipherStream.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbPageWriter.h"
#include "db/mdb/MdbQuiet.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbValue.h"
#include "db/mdb/crypt/OfficePageCipher.h"
#include "platform/Strings.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulex {

namespace {

// iconv_open returns (iconv_t)-1 when it cannot open a conversion.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

} // namespace

void TMdbHandleCloser::operator()(MdbHandle* handle) const {
    TMdbQuiet quiet;
    mdb_close(handle);
}

void TMdbTableDefFree::operator()(MdbTableDef* definition) const {
    TMdbQuiet quiet;
    // libmdb frees these arrays without looking whether they were ever read.
    if (!definition->columns)
        definition->columns = g_ptr_array_new();
    if (!definition->indices)
        definition->indices = g_ptr_array_new();
    mdb_free_tabledef(definition);
}

std::shared_ptr<TMdbFile> TMdbFile::Open(const std::string& path, const TOptions& options) {
    // Built with new rather than std::make_shared because the constructor is private.
    std::shared_ptr<TMdbFile> file(new TMdbFile());
    file->FPath = path;
    // A change cut short leaves its journal; the file is whole again only once it is undone.
    TMdbPageWriter::RollBack(path);
    file->MapFile();
    file->Initialise(options);
    return file;
}

std::shared_ptr<TMdbFile> TMdbFile::OpenImage(std::string image, const std::string& name,
                                              const TOptions& options) {
    std::shared_ptr<TMdbFile> file(new TMdbFile());
    file->FPath = name;
    file->FImage = std::move(image);
    file->FData = reinterpret_cast<const std::uint8_t*>(file->FImage.data());
    file->FSize = file->FImage.size();
    // An image gets the same empty-file check that MapFile makes for a file on disk.
    if (file->FSize == 0)
        throw EDbNotAccessFile(Quoted(name) + " is empty (0 bytes), not an Access database file.");
    file->Initialise(options);
    return file;
}

TMdbFile::~TMdbFile() {
    // The libmdb handle reads from the mapped bytes; members are destroyed only after this body
    // runs, so the tables and the handle are released here, before munmap.
    FTables.clear();
    FHandle.reset();
    if (FCodePageIconv)
        iconv_close(static_cast<iconv_t>(FCodePageIconv));
    if (FMap)
        munmap(FMap, FSize);
    if (FFd >= 0)
        ::close(FFd);
}

void TMdbFile::MapFile() {
    struct stat info {};
    // stat comes first so that a missing path, a folder or a special file each get their own
    // message before anything is opened.
    if (::stat(FPath.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw EDbFileNotFound("The database file " + Quoted(FPath) + " does not exist.");
        throw EDbError("The database file " + Quoted(FPath) +
                       " cannot be opened: " + std::strerror(errno) + ".");
    }
    if (S_ISDIR(info.st_mode))
        throw EDbNotAccessFile(Quoted(FPath) + " is a folder, not an Access database file.");
    if (!S_ISREG(info.st_mode))
        throw EDbNotAccessFile(Quoted(FPath) + " is not a regular file, so not an Access " +
                               "database file.");
    if (info.st_size == 0)
        throw EDbNotAccessFile(Quoted(FPath) + " is empty (0 bytes), not an Access database file.");
    const int fd = ::open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EDbError("The database file " + Quoted(FPath) +
                       " cannot be opened: " + std::strerror(errno) + ".");
    FSize = static_cast<std::size_t>(info.st_size);
    void* map = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, fd, 0);
    // errno is saved at once, since close on the failure path may overwrite it.
    const int mapError = errno;
    if (map == MAP_FAILED) {
        ::close(fd);
        throw EDbError("The database file " + Quoted(FPath) +
                       " cannot be read: " + std::strerror(mapError) + ".");
    }
    FMap = map;
    FFd = fd;
    FData = static_cast<const std::uint8_t*>(map);
}

void TMdbFile::Initialise(const TOptions& options) {
    FHeader = TMdbHeader::Parse(FData, FSize, FPath);
    CheckPassword(options);
    if (IsJet3()) {
        // Jet3 text is in a Windows code page: the file's own when it names one, unless the
        // user named one (files made on a machine of another language declare the wrong one).
        std::string declared =
            FHeader.CodePage() ? "CP" + std::to_string(FHeader.CodePage()) : std::string();
        // With the user's code page overriding, the order is user, file, CP1252; otherwise file,
        // user, CP1252. The first that iconv can open wins; when none can, FCodePageIconv stays
        // null and AppendText maps each byte to the code point of the same value.
        std::string candidates[] = {options.CodePageOverridesFile ? options.CodePage : declared,
                                    options.CodePageOverridesFile ? declared : options.CodePage,
                                    "CP1252"};
        for (const std::string& name : candidates) {
            if (name.empty())
                continue;
            iconv_t cd = iconv_open("UTF-8", name.c_str());
            if (cd != kNoIconv) {
                FCodePage = name;
                FCodePageIconv = cd;
                break;
            }
        }
    } else {
        // Jet4 and ACE text is handed to AppendJetText, so no iconv descriptor is opened for it
        // here.
        FCodePage = "UTF-16LE";
    }
    OpenHandle();
    // The catalog is read last, as reading it goes through the handle and its name decoder set up
    // just before.
    FCatalog = TMdbCatalog::Read(*this);
}

void TMdbFile::CheckPassword(const TOptions& options) {
    // An Office-encrypted file is checked through its cipher rather than the Jet header password.
    if (FHeader.OfficeEncrypted()) {
        OpenEncryption(options);
        return;
    }
    // A file without a header password opens with any password given.
    if (FHeader.HasPassword() && !FHeader.PasswordMatches(options.Password)) {
        if (options.Password.empty())
            throw EDbWrongPassword("The Access database " + Quoted(FPath) +
                                   " is protected by a password; give the password to open it.");
        throw EDbWrongPassword("The password for the Access database " + Quoted(FPath) +
                               " is not correct.");
    }
}

void TMdbFile::OpenEncryption(const TOptions& options) {
    TOfficeCryptHeader header;
    try {
        header = TOfficeCryptHeader::FromPage(FData, PageSize(), TMdbHeader::kCryptProviderOffset);
    } catch (const EOfficeCryptHeader& error) {
        if (error.Unsupported())
            throw EDbEncrypted("The Access database " + Quoted(FPath) + " is encrypted, but " +
                               error.what() + ".");
        throw EDbDamaged(DamagedMessage(error.what()));
    }
    // The header is judged before the password, so that a damaged file is not reported as a
    // wrong password.
    if (options.Password.empty())
        throw EDbWrongPassword("The Access database " + Quoted(FPath) + " is protected by a " +
                               "password (" + header.Name() + "); give the password to open it.");
    // Create returns null when the password does not fit the encryption header.
    FCipher = TOfficePageCipher::Create(header, options.Password, FHeader.PageKey());
    if (!FCipher)
        throw EDbWrongPassword("The password for the Access database " + Quoted(FPath) +
                               " is not correct.");
}

void TMdbFile::RouteReadsThroughCipher(MdbHandle* handle) {
    // libmdb reads pages through the handle's FILE stream; putting a decrypting stream in its
    // place lets libmdb see plain pages. The stream it opened is closed first.
    std::FILE* stream = OpenCipherStream(FData, FSize, PageSize(), FCipher);
    if (!stream)
        throw EDbError("Out of memory while opening " + Quoted(FPath) + ".");
    std::fclose(handle->f->stream);
    handle->f->stream = stream;
    // libmdb would otherwise apply Jet's page encoding on top, keyed with the same field.
    handle->f->db_key = 0;
}

void TMdbFile::OpenHandle() {
    TMdbQuiet quiet;
    // libmdb takes a non-const buffer pointer, hence the const_cast over the mapped bytes.
    MdbHandle* handle = mdb_open_buffer(const_cast<std::uint8_t*>(FData), FSize, MDB_NOFLAGS);
    if (!handle)
        throw EDbDamaged(DamagedMessage("its first page cannot be read"));
    FHandle.reset(handle);
    if (FCipher)
        RouteReadsThroughCipher(handle);
    SetUpText(handle);
}

void TMdbFile::SetUpText(MdbHandle* handle) const {
    // libmdb decodes object and column names through iconv_in; UTF-16LE (not UCS-2) keeps
    // characters outside the Basic Multilingual Plane.
    if (handle->iconv_in != kNoIconv && handle->iconv_in != nullptr)
        iconv_close(handle->iconv_in);
    // Jet3 names are decoded with the code page chosen in Initialise, the others as UTF-16LE.
    handle->iconv_in = iconv_open("UTF-8", IsJet3() ? FCodePage.c_str() : "UTF-16LE");
}

TMdbHandlePtr TMdbFile::NewHandle() const {
    TMdbQuiet quiet;
    // Each cloned handle gets its own name decoder through SetUpText.
    MdbHandle* handle = mdb_clone_handle(FHandle.get());
    if (!handle)
        throw EDbError("Out of memory while opening a cursor on " + Quoted(FPath) + ".");
    SetUpText(handle);
    return TMdbHandlePtr(handle);
}

std::int64_t TMdbFile::CountedRows(std::uint32_t defPage) const {
    const auto found = FCountedRows.find(defPage);
    // -1 stands for a table no scan has counted yet.
    return found == FCountedRows.end() ? -1 : found->second;
}

void TMdbFile::SetCountedRows(std::uint32_t defPage, std::int64_t rows) const {
    FCountedRows[defPage] = rows;
}

void TMdbFile::TrimResidentPages() const {
    // An in-memory image has no mapping, so this does nothing for it.
    if (FMap)
        ::madvise(FMap, FSize, MADV_DONTNEED);
}

const std::uint8_t* TMdbFile::ReadScanPage(std::uint32_t page,
                                           std::vector<std::uint8_t>& buffer) const {
    // Falls back to ReadPage for an image (no descriptor), for encoded or encrypted pages, and for
    // pages past the end, where ReadPage returns nullptr.
    if (FFd < 0 || FHeader.PageKey() != 0 || FCipher || page >= PageCount())
        return ReadPage(page, buffer);
    const std::size_t pageSize = PageSize();
    buffer.resize(pageSize);
    // The page's byte offset; page 3 of 4096-byte pages starts at 12288.
    const off_t offset = static_cast<off_t>(page) * static_cast<off_t>(pageSize);
    std::size_t done = 0;
    // pread may return fewer bytes than asked for, so it is repeated until the page is full.
    while (done < pageSize) {
        const ssize_t got =
            ::pread(FFd, buffer.data() + done, pageSize - done, offset + static_cast<off_t>(done));
        if (got <= 0)
            return ReadPage(page, buffer); // the mapping still has it, or says what is wrong
        done += static_cast<std::size_t>(got);
    }
    return buffer.data();
}

const std::uint8_t* TMdbFile::ReadPage(std::uint32_t page,
                                       std::vector<std::uint8_t>& buffer) const {
    if (page >= PageCount())
        return nullptr;
    const std::size_t pageSize = PageSize();
    const std::uint8_t* data = FData + static_cast<std::size_t>(page) * pageSize;
    // Page 0 is the header page and is never page-encoded.
    if (FHeader.PageKey() == 0 || page == 0)
        return data;
    if (FCipher)
        return DecryptPage(page, buffer);
    // Jet's page encoding: RC4 keyed with the page key xor the page number.
    buffer.assign(data, data + pageSize);
    // The RC4 key is the page key xor the page number, e.g. 0x12345678 on page 5 gives 0x1234567D,
    // taken as its four bytes in memory order.
    const std::uint32_t key = FHeader.PageKey() ^ page;
    std::uint8_t keyBytes[4];
    std::memcpy(keyBytes, &key, 4);
    MdbRc4(keyBytes, 4, buffer.data(), pageSize);
    return buffer.data();
}

const std::uint8_t* TMdbFile::DecryptPage(std::uint32_t page,
                                          std::vector<std::uint8_t>& buffer) const {
    // A hit copies the cached bytes into buffer, so the returned pointer follows the same rule as
    // a fresh decryption: valid until buffer is used again.
    for (const TDecryptedPage& cached : FDecrypted) {
        if (cached.Page == page) {
            buffer = cached.Bytes;
            return buffer.data();
        }
    }
    const std::size_t pageSize = PageSize();
    const std::uint8_t* data = FData + static_cast<std::size_t>(page) * pageSize;
    buffer.assign(data, data + pageSize);
    // A page that cannot be decrypted reads as missing, as a page past the end does.
    if (!FCipher->Decrypt(page, buffer.data(), pageSize))
        return nullptr;
    // FNextDecrypted counts every page stored, and the slot is that count modulo 8, so the oldest
    // entry is replaced; the ninth page decrypted goes into slot 0.
    TDecryptedPage& slot = FDecrypted[FNextDecrypted++ % FDecrypted.size()];
    slot.Page = page;
    slot.Bytes = buffer;
    return buffer.data();
}

void TMdbFile::AppendText(std::string& out, const std::uint8_t* data, std::size_t size) const {
    if (!IsJet3()) {
        AppendJetText(out, data, size);
        return;
    }
    // The leading ASCII bytes are copied as they are, so text that is all ASCII never reaches
    // iconv.
    std::size_t ascii = 0;
    while (ascii < size && data[ascii] < 0x80)
        ++ascii;
    out.append(reinterpret_cast<const char*>(data), ascii);
    if (ascii == size)
        return;
    if (!FCodePageIconv) {
        // Without a decoder each byte becomes the Unicode code point of the same value.
        for (std::size_t i = ascii; i < size; ++i)
            AppendUtf8(out, data[i]);
        return;
    }
    iconv_t cd = static_cast<iconv_t>(FCodePageIconv);
    // Resets the descriptor's shift state, which a previous call may have left mid-sequence.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(data + ascii));
    std::size_t inLeft = size - ascii;
    while (inLeft > 0) {
        char buffer[1024];
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // E2BIG only means the 1024-byte buffer is full: its output is appended and the loop goes
        // on. Any other error replaces one byte with U+FFFD and skips it.
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr);
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            AppendUtf8(out, 0xFFFD); // a byte the code page does not define
            ++in;
            --inLeft;
        }
    }
}

std::shared_ptr<const TMdbTable> TMdbFile::Table(std::string_view name) {
    const TMdbObject* object = FCatalog.FindTable(name);
    return object ? TableById(object->Id) : nullptr;
}

std::shared_ptr<const TMdbTable> TMdbFile::TableById(std::int32_t id) {
    if (auto found = FTables.find(id); found != FTables.end())
        return found->second;
    const TMdbObject* object = FCatalog.FindById(id);
    // Only catalog objects that are tables are loaded; any other id gives nullptr.
    if (!object || !object->IsTable())
        return nullptr;
    auto table = TMdbTable::Load(*this, id, object->Name, object->LvProp);
    // Cached so that later calls for the same id share one definition.
    FTables.emplace(id, table);
    return table;
}

std::shared_ptr<const TMdbFile::TComplexValues> TMdbFile::ComplexValues(const TMdbTable& table,
                                                                        int column) {
    const auto key = std::make_pair(table.Id(), column);
    if (auto found = FComplexValues.find(key); found != FComplexValues.end())
        return found->second;
    // A remembered failure is thrown again, so no later call reads the column as empty.
    if (auto failed = FComplexFailures.find(key); failed != FComplexFailures.end())
        throw EDbDamaged(failed->second);
    auto values = std::make_shared<TComplexValues>();
    if (!FComplexColumnsRead) {
        // The list of complex columns is read once per file, on the first complex column asked
        // for.
        FComplexColumnsRead = true;
        FComplexColumns = ReadComplexColumns(*this);
    }
    const std::string& columnName = table.Columns()[static_cast<std::size_t>(column)].Name;
    std::int32_t flatId = 0;
    // The last matching reference wins; when none matches, flatId stays 0, no hidden table is
    // read, and an empty set of values is cached.
    for (const TMdbComplexColumnRef& ref : FComplexColumns)
        if (ref.ConceptualTableId == table.Id() && SameText(ref.ColumnName, columnName))
            flatId = ref.FlatTableId;
    try {
        if (std::shared_ptr<const TMdbTable> flat = flatId ? TableById(flatId) : nullptr)
            ReadComplexValues(flat, columnName, *values);
    } catch (const EDbError& error) {
        // Rows read as if the column were empty would lose its values without a word.
        std::string message = error.what();
        // The trailing period is dropped so that the added parenthesis ends the message with a
        // single period.
        if (!message.empty() && message.back() == '.')
            message.pop_back();
        message += " (it holds the values of column \"" + columnName + "\" of table \"" +
                   table.Name() + "\").";
        FComplexFailures.emplace(key, message);
        throw EDbDamaged(message);
    }
    FComplexValues.emplace(key, values);
    return values;
}

void TMdbFile::ReadComplexValues(const std::shared_ptr<const TMdbTable>& flat,
                                 const std::string& columnName, TComplexValues& values) {
    // The hidden table links each value to the row through "_<column>"; the value is the
    // file name of an attachment, "Value" of a multi-value field, or the text of a version.
    int keyColumn = flat->ColumnIndex("_" + columnName);
    int valueColumn = flat->ColumnIndex("FileName");
    if (valueColumn < 0)
        valueColumn = flat->ColumnIndex("Value");
    // When the expected names are missing, the first column beginning with "_" becomes the key and
    // the first text or memo column other than the key becomes the value.
    for (std::size_t i = 0; i < flat->Columns().size(); ++i) {
        const TMdbColumn& candidate = flat->Columns()[i];
        if (keyColumn < 0 && StartsWithText(candidate.Name, "_"))
            keyColumn = static_cast<int>(i);
        if (valueColumn < 0 && static_cast<int>(i) != keyColumn &&
            (candidate.Type == mtText || candidate.Type == mtMemo))
            valueColumn = static_cast<int>(i);
    }
    // Without both columns the values stay empty.
    if (keyColumn < 0 || valueColumn < 0)
        return;
    TMdbCursor cursor(shared_from_this(), flat);
    while (cursor.Next()) {
        if (cursor.IsNull(keyColumn) || cursor.IsNull(valueColumn))
            continue;
        auto [entry, added] =
            values.try_emplace(static_cast<std::int32_t>(cursor.Int64(keyColumn)));
        // Several values for one row key are joined with ";": "a.txt" then "b.txt" give
        // "a.txt;b.txt".
        if (!added)
            entry->second.push_back(';');
        entry->second.append(cursor.Text(valueColumn));
    }
}

std::string TMdbFile::DamagedMessage(const std::string& detail) const {
    std::string message = "The Access database " + Quoted(FPath) + " is damaged: " + detail;
    // Of what libmdb printed, only the last line is kept, with its trailing periods removed, e.g.
    // "... is damaged: its first page cannot be read (last line)."
    std::string printed = TMdbQuiet::TakeMessages();
    while (!printed.empty() && printed.back() == '.')
        printed.pop_back();
    if (!printed.empty()) {
        const std::size_t lastLine = printed.find_last_of('\n');
        message += " (" + printed.substr(lastLine == std::string::npos ? 0 : lastLine + 1) + ")";
    }
    return message + ".";
}

} // namespace tabulex
