/*
 * Reads and writes the shared string table of a BIFF workbook stream. ParseBiffSst walks the data
 * of an SST record and its CONTINUE records through TSstCursor. The cursor joins the pieces for
 * plain bytes, but inside a run of characters it reads a fresh flags byte at each piece boundary.
 * TBiffSstWriter does the reverse: it fills a record up to Space(), flushes it through NewRecord
 * (SST first, CONTINUE after), and every FBucket texts notes in FIndex where a text starts. Add
 * may be called any number of times, and Finish must come last to flush the final record and emit
 * the EXTSST index.
 */
#include "workbook/xls/BiffSst.h"

#include "workbook/WorkbookError.h"
#include "workbook/xls/BiffRecord.h"

#include <algorithm>
#include <stdexcept>

namespace tabulex {

namespace {

// Every shortfall in the pieces, wherever the cursor finds it, ends parsing with this one
// exception.
[[noreturn]] void Damaged() {
    throw EWorkbookDamaged("The file is damaged: its shared string table is cut short");
}

//! Reads across the SST record and its CONTINUE records.
class TSstCursor {
public:
    // Holds a reference, so the vector and the bytes its views point at must outlive the cursor;
    // reading starts at byte 0 of piece 0.
    explicit TSstCursor(const std::vector<std::string_view>& pieces) : FPieces(pieces) {}

    // Used-up and empty pieces are skipped first, so a trailing empty CONTINUE record does not
    // count as more data.
    bool AtEnd() {
        SkipEmpty();
        return FPiece >= FPieces.size();
    }
    //! Bytes that may span a record boundary without a marker.
    std::string Bytes(std::size_t count) {
        // A count of zero returns an empty string without moving the cursor; running past the last
        // piece throws.
        std::string out;
        while (out.size() < count) {
            SkipEmpty();
            if (FPiece >= FPieces.size())
                Damaged();
            // take is bounded by both what is still wanted and what is left in this piece; wanting
            // 4 with 3 left takes 3, then the loop moves on and takes 1 from the next piece.
            std::size_t take = std::min(count - out.size(), FPieces[FPiece].size() - FPos);
            out.append(FPieces[FPiece].substr(FPos, take));
            FPos += take;
        }
        return out;
    }
    // Both go through Bytes, so a number split across two records is still read whole.
    std::uint16_t U16() { return LoadLe16(Bytes(2).data()); }
    std::uint32_t U32() { return LoadLe32(Bytes(4).data()); }
    //! Characters: each new record in the middle starts with a flags byte of its own.
    std::u16string Characters(std::size_t count, bool wide) {
        // count is in characters, not bytes; wide starts from the text's own flags and is replaced
        // at each new piece.
        std::u16string text;
        text.reserve(count);
        while (text.size() < count) {
            if (FPiece >= FPieces.size())
                Damaged();
            // At a piece end SkipEmpty is not used, because the next piece must begin with its own
            // flags byte (bit 0 set means two bytes per character); an empty piece in the middle
            // of a text is damage.
            if (FPos == FPieces[FPiece].size()) {
                ++FPiece;
                FPos = 0;
                if (FPiece >= FPieces.size() || FPieces[FPiece].empty())
                    Damaged();
                wide = FPieces[FPiece][0] & 1;
                FPos = 1;
                continue;
            }
            std::string_view piece = FPieces[FPiece];
            std::size_t width = wide ? 2 : 1;
            // Only whole characters are taken: with 5 bytes left and wide characters, fits is 2; a
            // single odd byte left gives 0 and the text counts as damaged rather than splitting a
            // character.
            std::size_t fits = (piece.size() - FPos) / width;
            if (fits == 0)
                Damaged();
            std::size_t take = std::min(count - text.size(), fits);
            for (std::size_t i = 0; i < take; ++i)
                text += wide ? static_cast<char16_t>(LoadLe16(piece.data() + FPos + 2 * i))
                             : static_cast<char16_t>(static_cast<unsigned char>(piece[FPos + i]));
            FPos += take * width;
        }
        return text;
    }

private:
    // Moves past every piece whose bytes are all read, empty ones included, leaving FPos at 0 of
    // the next piece.
    void SkipEmpty() {
        while (FPiece < FPieces.size() && FPos >= FPieces[FPiece].size()) {
            ++FPiece;
            FPos = 0;
        }
    }
    const std::vector<std::string_view>& FPieces;
    // Index of the piece being read; equal to FPieces.size() once everything is consumed.
    std::size_t FPiece = 0;
    // Byte offset within the current piece.
    std::size_t FPos = 0;
};

} // namespace

// unique bounds the loop, but the loop also stops when the data runs out, so a table declaring
// more texts than it holds yields fewer entries; a text that starts and is cut off still throws.
// Total is kept as stored.
TBiffSst ParseBiffSst(const std::vector<std::string_view>& pieces) {
    TBiffSst sst;
    TSstCursor cursor(pieces);
    sst.Total = cursor.U32();
    std::uint32_t unique = cursor.U32();
    // The reservation is capped at 2^20 entries so a huge declared count cannot force a huge
    // allocation before any text is read.
    sst.Entries.reserve(std::min<std::uint32_t>(unique, 1u << 20));
    for (std::uint32_t i = 0; i < unique && !cursor.AtEnd(); ++i) {
        std::uint16_t count = cursor.U16();
        // Bit 0 picks wide characters, 0x08 announces a run count and 0x04 a phonetic size; the
        // two optional fields come in that order.
        auto flags = static_cast<std::uint8_t>(cursor.Bytes(1)[0]);
        std::uint16_t runs = (flags & 0x08) ? cursor.U16() : 0;
        std::uint32_t phonetic = (flags & 0x04) ? cursor.U32() : 0;
        TBiffSstEntry entry;
        entry.Text = cursor.Characters(count, flags & 1);
        // Each run takes 4 bytes; runs and phonetic data are kept raw and may cross records, which
        // Bytes handles.
        entry.Runs = cursor.Bytes(4u * runs);
        entry.Phonetic = cursor.Bytes(phonetic);
        sst.Entries.push_back(std::move(entry));
    }
    return sst;
}

// FBucket is the unique count over 128, rounded up and clamped to 8..0xFFFF: 1000 texts give 8,
// 5000 give 40. FRecord begins with the total and unique counts and FIndex with the bucket size;
// position is where the first record header will land.
TBiffSstWriter::TBiffSstWriter(TSink sink, std::uint64_t position, std::uint32_t total,
                               std::uint32_t unique)
    : FSink(std::move(sink)), FPosition(position),
      // Excel puts at least eight strings in a bucket and keeps to about 128 buckets.
      FBucket(
          static_cast<std::uint16_t>(std::clamp<std::uint32_t>((unique + 127) / 128, 8, 0xFFFF))) {
    AppendLe32(FRecord, total);
    AppendLe32(FRecord, unique);
    AppendLe16(FIndex, FBucket);
}

// The sink appends to out and the start position is out.size(), so index offsets count from out's
// first byte; out must outlive the writer.
TBiffSstWriter::TBiffSstWriter(std::string& out, std::uint32_t total, std::uint32_t unique)
    : TBiffSstWriter([&out](std::string_view bytes) { out.append(bytes); }, out.size(), total,
                     unique) {}

// Writes the 4-byte header (type, then data length) and the data, and advances FPosition by both
// so later index offsets stay right.
void TBiffSstWriter::Emit(std::uint16_t type, std::string_view data) {
    std::string header;
    AppendLe16(header, type);
    AppendLe16(header, static_cast<std::uint16_t>(data.size()));
    FSink(header);
    FSink(data);
    FPosition += kBiffHeader + data.size();
}

// The first flush is the SST record and every later one a CONTINUE record; the buffer is emptied
// for the next.
void TBiffSstWriter::NewRecord() {
    Emit(FFirst ? btSst : btContinue, FRecord);
    FFirst = false;
    FRecord.clear();
}

// unit keeps units whole within one record: with 10 bytes of space and unit 4, take is 8 and a new
// record starts for the rest. Unlike characters, no flags byte is written at a new record here.
void TBiffSstWriter::PutBytes(std::string_view bytes, std::size_t unit) {
    while (!bytes.empty()) {
        if (Space() < unit)
            NewRecord();
        std::size_t take = std::min(bytes.size(), Space() / unit * unit);
        FRecord.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
    }
}

void TBiffSstWriter::Add(std::u16string_view text, std::string_view runs,
                         std::string_view phonetic) {
    // One code unit at or above 0x100 makes the whole text wide; otherwise every character is
    // stored in one byte.
    bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x100; });
    std::size_t width = wide ? 2 : 1;
    std::string header;
    AppendLe16(header, static_cast<std::uint16_t>(text.size()));
    BiffPut8(header, static_cast<std::uint8_t>((wide ? 1 : 0) | (runs.empty() ? 0 : 0x08) |
                                               (phonetic.empty() ? 0 : 0x04)));
    if (!runs.empty())
        AppendLe16(header, static_cast<std::uint16_t>(runs.size() / 4));
    if (!phonetic.empty())
        AppendLe32(header, static_cast<std::uint32_t>(phonetic.size()));
    // The header and the first character never part.
    if (Space() < header.size() + (text.empty() ? 0 : width))
        NewRecord();
    // The index must fit one record; past that (tens of millions of texts) it stays short.
    if (FAdded % FBucket == 0 && FIndex.size() + 8 <= kBiffMaxData) {
        // The offset where this text's header will sit once the current record is emitted: bytes
        // already emitted, plus the pending record's header, plus what the record already holds.
        // FAdded % FBucket picks the first text and every FBucket-th after it.
        AppendLe32(FIndex, static_cast<std::uint32_t>(FPosition + kBiffHeader + FRecord.size()));
        // The same place measured from the start of its record, header included; a zero field
        // follows.
        AppendLe16(FIndex, static_cast<std::uint16_t>(kBiffHeader + FRecord.size()));
        AppendLe16(FIndex, 0);
    }
    ++FAdded;
    FRecord += header;
    std::size_t done = 0;
    while (done < text.size()) {
        if (Space() < width) {
            NewRecord();
            // A record started in the middle of a text begins with its own flags byte, which the
            // cursor's Characters reads back.
            BiffPut8(FRecord, wide ? 1 : 0);
        }
        // Space() / width keeps a two-byte character from being split across records.
        std::size_t take = std::min(text.size() - done, Space() / width);
        for (std::size_t i = 0; i < take; ++i) {
            if (wide)
                AppendLe16(FRecord, text[done + i]);
            else
                BiffPut8(FRecord, static_cast<std::uint8_t>(text[done + i]));
        }
        done += take;
    }
    PutBytes(runs, 4);
    PutBytes(phonetic, 1);
}

// Flushes the last record even if it holds nothing yet, then writes the index right after it;
// Position() then gives the end of the table.
void TBiffSstWriter::Finish() {
    NewRecord();
    Emit(btExtSst, FIndex);
}

} // namespace tabulex
