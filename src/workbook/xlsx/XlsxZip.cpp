/*
 * Reads and writes the ZIP container of an XLSX package through libzip. TXlsxZipReader opens an
 * archive, caches its entry names and reads entries through TEntryStream, which can only move
 * forward. A TXlsxPartContent lists the pieces of one new part. TXlsxZipWriter hands each part to
 * libzip as a callback source: TPartSource when every piece is raw, so libzip compresses it, or
 * TDeflatedSource when some piece is already deflated, after DeflatePart has compressed the rest
 * into one stream. Sources are read only during Close, so the readers and scratch files the pieces
 * point to must stay alive until Close returns.
 */
#include "workbook/xlsx/XlsxZip.h"

#include "platform/Strings.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookTempFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace tabulex {

namespace {

// The zip_error_t is set up around the lookup, and the message is copied into a std::string before
// zip_error_fini releases it.
std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

//! An entry of the archive read, opened for sequential reading.
class TEntryStream {
public:
    // index must be valid for reader.Names(), because the failure message reads the part's name
    // from it.
    TEntryStream(TXlsxZipReader& reader, std::int64_t index) : FIndex(index) {
        FFile = zip_fopen_index(reader.Handle(), static_cast<zip_uint64_t>(index), 0);
        if (!FFile)
            throw EWorkbookDamaged("Cannot read the part " + reader.Names()[index] + ": " +
                                   zip_strerror(reader.Handle()));
    }
    ~TEntryStream() { zip_fclose(FFile); }
    // zip_fread returns 0 at the end of the entry. FPosition counts the uncompressed bytes
    // delivered so far; SkipTo and TPieceReader::Take use it to decide whether this stream can
    // still reach a wanted position.
    std::size_t Read(char* out, std::size_t length) {
        zip_int64_t got = zip_fread(FFile, out, length);
        if (got < 0)
            throw EWorkbookDamaged(std::string("Cannot read a part of the workbook: ") +
                                   zip_file_strerror(FFile));
        FPosition += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
    // The stream cannot seek, so it reads and discards up to 16 KiB at a time; a position at or
    // behind FPosition does nothing. From 0 to 40000 it reads 16384, 16384, then 7232 bytes.
    // Hitting the end first means the entry is shorter than the range that was asked for.
    void SkipTo(std::uint64_t position) {
        char buffer[1 << 14];
        while (FPosition < position) {
            std::size_t want = static_cast<std::size_t>(
                std::min<std::uint64_t>(sizeof buffer, position - FPosition));
            if (Read(buffer, want) == 0)
                throw EWorkbookDamaged("A part of the workbook is shorter than it says");
        }
    }
    std::int64_t Index() const { return FIndex; }
    std::uint64_t Position() const { return FPosition; }

private:
    zip_file_t* FFile;
    std::int64_t FIndex;
    std::uint64_t FPosition = 0;
};

//! Reads the bytes of a part's pieces in order; stops before a piece that is already
//! deflated, which is copied as it is instead.
struct TPieceReader {
    // Content must outlive the reader. Piece and Offset mark the next byte. Entry keeps the last
    // entry stream open, so consecutive ranges of one entry are read without reopening it.
    explicit TPieceReader(TXlsxPartContent* content) : Content(content) {}

    TXlsxPartContent* Content;
    std::size_t Piece = 0;
    std::uint64_t Offset = 0;
    std::unique_ptr<TEntryStream> Entry;

    // Rewinds to the first piece and drops the open entry stream, so each Open of the source reads
    // the content again from its first byte.
    void Restart() {
        Piece = 0;
        Offset = 0;
        Entry.reset();
    }

    //! The deflated piece the reader stands at, else nullptr.
    const TXlsxPartContent::TPiece* AtDeflated() const {
        // Read stops here because a deflated piece's bytes are compressed; DeflatePart copies its
        // segment into the stream instead.
        return Piece < Content->Pieces.size() && Content->Pieces[Piece].IsDeflated
                   ? &Content->Pieces[Piece]
                   : nullptr;
    }

    // Called by Read on an exhausted piece and by DeflatePart after it has added a deflated
    // piece's segment.
    void SkipPiece() {
        ++Piece;
        Offset = 0;
    }

    // Picks the source by the piece's kind: Temp set means a scratch-file range, Reader set means
    // an entry range, and neither means literal Text. An entry read may return fewer bytes than
    // asked, so the count actually copied is returned.
    std::size_t Take(TXlsxPartContent::TPiece& piece, char* out, std::size_t take) {
        if (piece.Temp) {
            piece.Temp->ReadAt(piece.From + Offset, take, out);
        } else if (piece.Reader) {
            // A stream is reused only for the same entry at or before the wanted position. If
            // bytes 0 to 100 of an entry have been read, a piece starting at 50 reopens the entry,
            // while one starting at 200 skips 100 bytes.
            if (!Entry || Entry->Index() != piece.Entry || Entry->Position() > piece.From + Offset)
                Entry = std::make_unique<TEntryStream>(*piece.Reader, piece.Entry);
            Entry->SkipTo(piece.From + Offset);
            take = Entry->Read(out, take);
            if (take == 0)
                throw EWorkbookDamaged("A part of the workbook is shorter than it says");
        } else {
            // For a text piece, Length equals Text.size() (set by AddText), so Offset plus take
            // stays within the string.
            piece.Text.copy(out, take, static_cast<std::size_t>(Offset));
        }
        return take;
    }

    // Copies across piece boundaries and passes over empty or finished pieces. It returns less
    // than length only at the end of the content or at a deflated piece, and 0 when it stands at
    // one of them. With text pieces of 10 and 5 bytes and length 12, it takes 10, moves on, takes
    // 2 and returns 12.
    std::size_t Read(char* out, std::size_t length) {
        std::size_t done = 0;
        while (done < length && Piece < Content->Pieces.size() && !AtDeflated()) {
            TXlsxPartContent::TPiece& piece = Content->Pieces[Piece];
            std::uint64_t left = piece.Length - Offset;
            if (left == 0) {
                SkipPiece();
                continue;
            }
            std::size_t take =
                Take(piece, out + done,
                     static_cast<std::size_t>(std::min<std::uint64_t>(left, length - done)));
            Offset += take;
            done += take;
        }
        return done;
    }
};

//! The callback of a libzip source made of TSource's Open, Read, Close and Stat.
template <typename TSource>
zip_int64_t SourceCallback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    // user is the heap-allocated state that AddSource gave libzip. The FREE command deletes it, so
    // libzip owns it from then on.
    auto* self = static_cast<TSource*>(user);
    try {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            self->Open();
            return 0;
        case ZIP_SOURCE_READ:
            return self->Read(static_cast<char*>(data), static_cast<std::size_t>(length));
        case ZIP_SOURCE_CLOSE:
            self->Close();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            // This data has no file time of its own, so the current time is used. TSource then
            // adds its sizes, and possibly compression fields.
            stat->mtime = std::time(nullptr);
            stat->valid = ZIP_STAT_MTIME;
            self->Stat(*stat);
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            // Hands libzip the error that an earlier command stored in self->Error.
            return zip_error_to_data(&self->Error, data, length);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&self->Error);
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Lists the commands handled above; -1 ends the list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            // Any other command is reported as unsupported.
            zip_error_set(&self->Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    } catch (const std::exception& e) {
        // No exception may cross libzip; the writer reports the text after closing.
        if (self->Failure->empty())
            *self->Failure = e.what();
        // Returning -1 with a read error makes libzip abandon the archive, and zip_close then
        // fails.
        zip_error_set(&self->Error, ZIP_ER_READ, 0);
        return -1;
    }
}

//! libzip's view of a TXlsxPartContent: read piece after piece when the archive is written.
struct TPartSource {
    // Content is owned by the writer's FContents and Failure points at its FFailure. Reader is
    // initialised from Content, so Content must stay declared before Reader.
    TXlsxPartContent* Content;
    std::string* Failure;
    zip_error_t Error{};
    TPieceReader Reader{Content};

    void Open() { Reader.Restart(); }
    zip_int64_t Read(char* out, std::size_t length) {
        return static_cast<zip_int64_t>(Reader.Read(out, length));
    }
    void Close() { Reader.Entry.reset(); }
    // Only the uncompressed size is declared; compressed size, method and CRC are left out, so
    // libzip compresses the bytes itself.
    void Stat(zip_stat_t& stat) {
        stat.size = Content->Size();
        stat.valid |= ZIP_STAT_SIZE;
    }
};

//! A part whose bytes are one deflate stream made of segments of the scratch file.
struct TDeflatedPart {
    // Every segment lies in this one scratch file. Size, CompressedSize and Crc describe the whole
    // stream as the segments join in order.
    TWorkbookTempFile* Temp = nullptr;
    std::vector<TDeflatedRange> Segments;
    std::uint64_t Size = 0;
    std::uint64_t CompressedSize = 0;
    std::uint32_t Crc = 0;

    //! An empty segment that does not end the stream adds nothing to it.
    void Add(const TDeflatedRange& range, bool final = false) {
        if (range.RawLength == 0 && !final)
            return;
        Segments.push_back(range);
        // CombineCrc merges the running CRC with this segment's CRC over RawLength bytes, so Crc
        // covers the uncompressed bytes of all segments without reading them again.
        Crc = CombineCrc(Crc, range.Crc, range.RawLength);
        Size += range.RawLength;
        CompressedSize += range.Length;
    }
};

//! Compresses the pieces of content that are not yet compressed into the scratch file of
//! its deflated pieces, and lists the segments of the whole stream in order.
TDeflatedPart DeflatePart(TXlsxPartContent& content, int level) {
    // AddPart calls this only when HasDeflated is true, so a Temp is always found. The deflater
    // writes into that same file, keeping all segments in one file.
    TDeflatedPart part;
    for (const TXlsxPartContent::TPiece& piece : content.Pieces)
        if (piece.IsDeflated && !part.Temp)
            part.Temp = piece.Temp;
    TXlsxDeflater deflater(*part.Temp, level);
    TPieceReader reader(&content);
    std::string buffer(1 << 16, '\0');
    // Raw bytes up to the next deflated piece are compressed; the open segment is then ended
    // without finishing the stream, the piece's own range follows, and the reader moves past it.
    // For text, D, text this gives deflate(text1), D, deflate(text2, final); empty leading
    // segments are dropped by Add.
    for (;;) {
        while (std::size_t got = reader.Read(buffer.data(), buffer.size()))
            deflater.Write(std::string_view(buffer.data(), got));
        const TXlsxPartContent::TPiece* piece = reader.AtDeflated();
        if (!piece)
            break;
        part.Add(deflater.EndSegment(false));
        part.Add(piece->Deflated);
        reader.SkipPiece();
    }
    // The final segment is added even when it holds no bytes, since it ends the deflate stream.
    part.Add(deflater.EndSegment(true), true);
    return part;
}

//! libzip's view of a TDeflatedPart: compressed bytes that it stores as they are.
struct TDeflatedSource {
    TDeflatedPart Part;
    std::string* Failure;
    zip_error_t Error{};
    std::size_t Segment = 0;
    std::uint64_t Offset = 0;

    // Rewinds so each open delivers the compressed stream again from its start.
    void Open() {
        Segment = 0;
        Offset = 0;
    }
    void Close() {}
    // All four values come from DeflatePart. Declaring method, compressed size and CRC marks the
    // bytes as already compressed.
    void Stat(zip_stat_t& stat) {
        stat.size = Part.Size;
        stat.comp_size = Part.CompressedSize;
        stat.comp_method = ZIP_CM_DEFLATE;
        stat.crc = Part.Crc;
        stat.valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    }
    // Like TPieceReader::Read, but over compressed segments of Part.Temp; returns 0 once every
    // segment has been sent.
    zip_int64_t Read(char* out, std::size_t length) {
        std::size_t done = 0;
        while (done < length && Segment < Part.Segments.size()) {
            const TDeflatedRange& range = Part.Segments[Segment];
            const std::uint64_t left = range.Length - Offset;
            if (left == 0) {
                ++Segment;
                Offset = 0;
                continue;
            }
            const auto take =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, length - done));
            Part.Temp->ReadAt(range.Offset + Offset, take, out + done);
            Offset += take;
            done += take;
        }
        return static_cast<zip_int64_t>(done);
    }
};

//! The file an archive is written to. libzip on its own writes into a file of its choosing
//! beside the path and renames it at the end, so a signal would leave that file behind; the
//! path is already the output's temporary file, removed on those signals, so the archive is
//! written straight into it.
struct TFileTarget {
    // ReadFd serves libzip's reading of an existing file and WriteFd the new archive; -1 means
    // closed. Error holds the last failure for the ERROR command.
    std::string Path;
    zip_error_t Error;
    int ReadFd = -1;
    int WriteFd = -1;

    // Stores the code with the current errno as the system error, and returns -1 as libzip
    // commands expect on failure.
    zip_int64_t Fail(int code) {
        zip_error_set(&Error, code, errno);
        return -1;
    }

    zip_int64_t Stat(void* data) {
        struct stat info {};
        if (::stat(Path.c_str(), &info) != 0) {
            // How a file source says that there is no archive yet.
            zip_error_set(&Error, ZIP_ER_READ, errno);
            return -1;
        }
        auto* out = static_cast<zip_stat_t*>(data);
        zip_stat_init(out);
        out->size = static_cast<zip_uint64_t>(info.st_size);
        out->mtime = info.st_mtime;
        out->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }

    // write may write less than asked, so it loops until all bytes are written, retrying on EINTR;
    // any other error, or 0 bytes written, fails.
    zip_int64_t Write(const void* data, zip_uint64_t length) {
        const char* bytes = static_cast<const char*>(data);
        zip_uint64_t done = 0;
        while (done < length) {
            const ssize_t wrote = ::write(WriteFd, bytes + done, length - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return Fail(ZIP_ER_WRITE);
            done += static_cast<zip_uint64_t>(wrote);
        }
        return static_cast<zip_int64_t>(done);
    }

    zip_int64_t Seek(int fd, void* data, zip_uint64_t length) {
        // The macro checks that length matches the argument struct and sets Error when it does
        // not.
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &Error);
        if (!args)
            return -1;
        if (::lseek(fd, args->offset, args->whence) < 0)
            return Fail(ZIP_ER_SEEK);
        return 0;
    }

    zip_int64_t Tell(int fd) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        return at < 0 ? Fail(ZIP_ER_TELL) : static_cast<zip_int64_t>(at);
    }

    // Resetting to -1 makes a second call, such as FREE after CLOSE, do nothing.
    static void CloseFd(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            ReadFd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
            return ReadFd < 0 ? Fail(ZIP_ER_OPEN) : 0;
        case ZIP_SOURCE_READ: {
            const ssize_t got = ::read(ReadFd, data, length);
            return got < 0 ? Fail(ZIP_ER_READ) : got;
        }
        case ZIP_SOURCE_CLOSE:
            CloseFd(ReadFd);
            return 0;
        case ZIP_SOURCE_SEEK:
            return Seek(ReadFd, data, length);
        case ZIP_SOURCE_TELL:
            return Tell(ReadFd);
        case ZIP_SOURCE_STAT:
            return Stat(data);
        case ZIP_SOURCE_BEGIN_WRITE:
            // The archive is written from the start straight into Path; a file that is created
            // gets mode 0600.
            WriteFd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            return WriteFd < 0 ? Fail(ZIP_ER_OPEN) : 0;
        case ZIP_SOURCE_WRITE:
            return Write(data, length);
        case ZIP_SOURCE_SEEK_WRITE:
            return Seek(WriteFd, data, length);
        case ZIP_SOURCE_TELL_WRITE:
            return Tell(WriteFd);
        // No rename follows because the target already is the path. WriteFd is reset even when
        // close fails, so FREE does not close it again.
        case ZIP_SOURCE_COMMIT_WRITE:
            if (::close(WriteFd) != 0) {
                WriteFd = -1;
                return Fail(ZIP_ER_WRITE);
            }
            WriteFd = -1;
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
            // The output file is discarded by its owner; only its bytes go.
            CloseFd(WriteFd);
            // A file that does not exist has no bytes to drop, so ENOENT counts as success.
            if (::truncate(Path.c_str(), 0) != 0 && errno != ENOENT)
                return Fail(ZIP_ER_WRITE);
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&Error, data, length);
        // The target was allocated with new in the writer's constructor; FREE is the last command,
        // so it deletes itself here.
        case ZIP_SOURCE_FREE:
            CloseFd(ReadFd);
            CloseFd(WriteFd);
            zip_error_fini(&Error);
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK,
                ZIP_SOURCE_TELL, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                ZIP_SOURCE_REMOVE, -1);
        default:
            zip_error_set(&Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    static zip_int64_t Callback(void* user, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        // Forwards libzip's C callback to the member function of the target passed as user.
        return static_cast<TFileTarget*>(user)->Command(data, length, command);
    }
};

} // namespace

// The archive is opened read-only. A failed open is reported as not being an XLSX package, with
// libzip's reason for the code.
TXlsxZipReader::TXlsxZipReader(const std::filesystem::path& path) {
    int code = 0;
    FZip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!FZip)
        throw EWorkbookNotExcel("The file is not a valid XLSX package: " + ErrorText(code));
    zip_int64_t count = zip_get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(FZip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // A name libzip cannot give becomes "", so positions in FNames still match entry indexes.
        FNames.emplace_back(name ? name : "");
    }
}

TXlsxZipReader::~TXlsxZipReader() {
    // zip_discard closes a read-only archive without writing anything.
    if (FZip)
        zip_discard(FZip);
}

// A leading "/" is dropped, so "/xl/workbook.xml" finds the entry "xl/workbook.xml". The scan is
// linear, and the first name that matches wins.
std::int64_t TXlsxZipReader::Find(std::string_view name) const {
    if (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    for (std::size_t i = 0; i < FNames.size(); ++i)
        if (SameText(FNames[i], name))
            return static_cast<std::int64_t>(i);
    return -1;
}

std::uint64_t TXlsxZipReader::Size(std::int64_t index) const {
    zip_stat_t stat;
    // Throws when libzip cannot stat the entry or does not know its uncompressed size.
    if (zip_stat_index(FZip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        throw EWorkbookDamaged("Cannot read the part " + FNames[index]);
    return stat.size;
}

// The entry is read in 64 KiB chunks until Read returns 0; the view passed to sink is valid only
// during that call.
void TXlsxZipReader::Stream(std::int64_t index, const std::function<void(std::string_view)>& sink) {
    TEntryStream entry(*this, index);
    std::string buffer(1 << 16, '\0');
    while (std::size_t got = entry.Read(buffer.data(), buffer.size()))
        sink(std::string_view(buffer.data(), got));
}

std::string TXlsxZipReader::Read(std::int64_t index) {
    std::string bytes;
    Stream(index, [&](std::string_view piece) { bytes.append(piece); });
    return bytes;
}

void TXlsxPartContent::AddText(std::string text) {
    TPiece piece;
    piece.Length = text.size();
    piece.Text = std::move(text);
    Pieces.push_back(std::move(piece));
}

// offset and length are taken as given; the range is read only when the part is written.
void TXlsxPartContent::AddTemp(TWorkbookTempFile& temp, std::uint64_t offset,
                               std::uint64_t length) {
    TPiece piece;
    piece.Temp = &temp;
    piece.From = offset;
    piece.Length = length;
    Pieces.push_back(std::move(piece));
}

void TXlsxPartContent::AddEntry(TXlsxZipReader& reader, std::int64_t index, std::uint64_t from,
                                std::uint64_t to) {
    // An empty or reversed range adds nothing; from 100 to 100 is skipped.
    if (to <= from)
        return;
    TPiece piece;
    piece.Reader = &reader;
    piece.Entry = index;
    piece.From = from;
    piece.Length = to - from;
    Pieces.push_back(std::move(piece));
}

void TXlsxPartContent::AddDeflated(TWorkbookTempFile& temp, const TDeflatedRange& range) {
    TPiece piece;
    piece.Temp = &temp;
    // Length is the uncompressed RawLength, so Size counts the part's bytes before compression.
    piece.Length = range.RawLength;
    piece.IsDeflated = true;
    piece.Deflated = range;
    Pieces.push_back(std::move(piece));
}

bool TXlsxPartContent::HasDeflated() const {
    for (const TPiece& piece : Pieces)
        if (piece.IsDeflated)
            return true;
    return false;
}

// Sums Length over all pieces; deflated pieces count with their uncompressed size.
std::uint64_t TXlsxPartContent::Size() const {
    std::uint64_t size = 0;
    for (const TPiece& piece : Pieces)
        size += piece.Length;
    return size;
}

TXlsxZipWriter::TXlsxZipWriter(const std::filesystem::path& path) : FPath(path) {
    // The target is heap-allocated and passes to the source, which passes to the archive once it
    // opens. ZIP_TRUNCATE starts an empty archive whatever the path holds.
    auto* target = new TFileTarget{path.string(), {}};
    zip_error_init(&target->Error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(TFileTarget::Callback, target, &error);
    if (source)
        FZip = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!FZip) {
        std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (source)
            zip_source_free(source); // frees target too
        else {
            zip_error_fini(&target->Error);
            delete target;
        }
        throw EWorkbookFileError("Cannot create file \"" + path.string() + "\": " + reason);
    }
    zip_error_fini(&error);
}

TXlsxZipWriter::~TXlsxZipWriter() {
    if (FZip)
        zip_discard(FZip);
}

// Always throws, appending libzip's current error for the archive.
void TXlsxZipWriter::Fail(const std::string& what) {
    throw EWorkbookFileError(what + ": " + zip_strerror(FZip));
}

template <typename TSource>
std::int64_t TXlsxZipWriter::AddSource(const std::string& name, TSource* state) {
    zip_source_t* source = zip_source_function(FZip, SourceCallback<TSource>, state);
    // libzip never took the state, so it is released here; once a source exists, freeing it runs
    // FREE, which deletes the state.
    if (!source) {
        zip_error_fini(&state->Error);
        delete state;
        Fail("Cannot add the part " + name);
    }
    zip_int64_t index = zip_file_add(FZip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        Fail("Cannot add the part " + name);
    }
    return index;
}

// Deflated content is compressed right away and only the resulting segments are kept. Other
// content moves into FContents so it lives until Close, and the entry gets the requested deflate
// level.
void TXlsxZipWriter::AddPart(const std::string& name, TXlsxPartContent content, int level) {
    if (content.HasDeflated()) {
        // The source says the data is deflated already: libzip copies it as it is.
        AddSource(name, new TDeflatedSource{DeflatePart(content, level), &FFailure});
        return;
    }
    FContents.push_back(std::make_unique<TXlsxPartContent>(std::move(content)));
    std::int64_t index = AddSource(name, new TPartSource{FContents.back().get(), &FFailure});
    if (zip_set_file_compression(FZip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(level)) != 0)
        Fail("Cannot compress the part " + name);
}

void TXlsxZipWriter::CopyEntry(const std::string& name, TXlsxZipReader& reader,
                               std::int64_t index) {
    // Start 0 and length -1 take the whole entry. The source reads reader's archive, so reader
    // must stay open until Close.
    zip_source_t* source =
        zip_source_zip(FZip, reader.Handle(), static_cast<zip_uint64_t>(index), 0, 0, -1);
    if (!source)
        Fail("Cannot copy the part " + name);
    if (zip_file_add(FZip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        Fail("Cannot copy the part " + name);
    }
}

// zip_close runs every source. FFailure is preferred because it carries a source's exception text.
// FZip is cleared on both paths so the destructor does nothing.
void TXlsxZipWriter::Close() {
    if (zip_close(FZip) != 0) {
        std::string reason = FFailure.empty() ? zip_strerror(FZip) : FFailure;
        zip_discard(FZip);
        FZip = nullptr;
        throw EWorkbookFileError("Cannot write file \"" + FPath.string() + "\": " + reason);
    }
    FZip = nullptr;
}

} // namespace tabulex
