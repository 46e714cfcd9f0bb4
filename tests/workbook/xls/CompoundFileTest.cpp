/*
 * Tests the compound file writer and reader against each other and against olefile run through
 * Python. A sample with nested storages, class ids and state bits is written, listed by olefile,
 * read back with random access, and copied with one stream left out. Further tests cover a stream
 * large enough to need DIFAT sectors, removal of an unclosed file, a workbook made by another
 * program, a version four file assembled byte by byte, the red-black shape and name order of
 * directory trees, and damaged files. Damaged files must raise the right error type with a message
 * naming the path.
 */
#include "workbook/xls/CompoundFile.h"

#include "support/TestSupport.h"
#include "workbook/WorkbookError.h"

#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace tabulex::test {
namespace {

// A linear congruential generator seeded from the argument: the same size and seed always give the
// same bytes, and a different seed changes the sequence, so streams of equal size can be told
// apart.
std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    std::uint32_t x = static_cast<std::uint32_t>(seed) * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

// Only the first 8 SHA-256 bytes are printed, as 16 hex digits, to match the script's
// hexdigest()[:16].
std::string Digest(std::string_view bytes) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), hash, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < 8; ++i)
        text += std::string{hex[hash[i] >> 4], hex[hash[i] & 15]};
    return text;
}

//! Every entry as olefile sees it: "path size digest" for streams, "path/ clsid state" for
//! storages, then the root's class id.
std::string OleListing(const std::filesystem::path& file) {
    // Sorting the path tuples puts each storage before its children; for storages, dwUserFlags
    // holds the state bits that the writer was given.
    static const char* script =
        "import hashlib,sys,olefile\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "for e in sorted(o.listdir(streams=True,storages=True)):\n"
        "  n='/'.join(e)\n"
        "  if o.get_type(e)==olefile.STGTY_STORAGE:\n"
        "    d=o.direntries[o._find(e)]\n"
        "    print('%s/ %s %d'%(n,d.clsid,d.dwUserFlags))\n"
        "  else:\n"
        "    b=o.openstream(e).read()\n"
        "    print('%s %d %s'%(n,len(b),hashlib.sha256(b).hexdigest()[:16]))\n"
        "print('root '+o.root.clsid)\n";
    std::ofstream(file.string() + ".py") << script;
    TCommandResult result =
        RunCommand("/usr/bin/python3 '" + file.string() + ".py' '" + file.string() + "' 2>&1");
    EXPECT_EQ(result.Status, 0) << result.Output;
    return result.Output;
}

// Reads the whole stream with one ReadAt call sized from Size().
std::string ReadAll(TCompoundFileStream& stream) {
    std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
    stream.ReadAt(0, bytes.size(), bytes.data());
    return bytes;
}

// The last chunk may be short: 10000 bytes in 777-byte chunks end with 10000 - 12 * 777 = 676
// bytes.
void WriteChunked(TCompoundFileWriter& writer, const std::string& bytes, std::size_t chunk) {
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        writer.Write(std::string_view(bytes).substr(at, chunk));
}

// The class id given to the Macros storage, checked later in olefile's GUID form.
const std::array<std::uint8_t, 16> kVbaId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

//! Root: Big (10000 bytes), Small (100), Empty, and the storage Macros holding dir (50) and
//! the storage VBA with Module1 (5000).
void WriteSample(const std::filesystem::path& path) {
    TCompoundFileWriter writer(path);
    writer.SetRootClassId({0x20, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46});
    writer.BeginStream("Big");
    WriteChunked(writer, Pattern(10000, 1), 777);
    writer.EndStream();
    writer.BeginStream("Small");
    writer.Write(Pattern(100, 2));
    writer.EndStream();
    writer.BeginStream("Empty");
    writer.EndStream();
    // This storage gets a class id and the state bits 0x5A, which olefile prints as 90; the nested
    // VBA storage is given neither, so it lists an empty id and 0.
    writer.BeginStorage("Macros", kVbaId, 0x5A);
    writer.BeginStream("dir");
    writer.Write(Pattern(50, 3));
    writer.EndStream();
    writer.BeginStorage("VBA");
    writer.BeginStream("Module1");
    // 5000 bytes arrive as a 4095-byte chunk followed by a 905-byte one.
    WriteChunked(writer, Pattern(5000, 4), 4095);
    writer.EndStream();
    writer.EndStorage();
    // Storages close innermost first, VBA and then Macros, before Close.
    writer.EndStorage();
    writer.Close();
}

// Uses the same format as the script's stream lines, so the expected text can be built from the
// known data.
std::string Line(const std::string& name, const std::string& bytes) {
    return name + " " + std::to_string(bytes.size()) + " " + Digest(bytes) + "\n";
}

TEST(CompoundFile, WrittenFileReadsBackHereAndInOlefile) {
    TTempDir dir;
    std::filesystem::path file = dir / "sample.cfb";
    WriteSample(file);
    // In olefile's sorted order, Macros and its children fall between Empty and Small, and the two
    // storage lines carry a class id and state bits instead of a size and digest.
    std::string expected = Line("Big", Pattern(10000, 1)) + Line("Empty", "") +
                           "Macros/ 0403020106050807090a0b0c0d0e0f10 90\n" + "Macros/VBA/  0\n" +
                           Line("Macros/VBA/Module1", Pattern(5000, 4)) +
                           Line("Macros/dir", Pattern(50, 3)) + Line("Small", Pattern(100, 2)) +
                           "root 00020820-0000-0000-C000-000000000046\n";
    // olefile prints class ids as GUIDs.
    expected.replace(expected.find("0403020106050807090a0b0c0d0e0f10"), 32,
                     "04030201-0605-0807-090A-0B0C0D0E0F10");
    EXPECT_EQ(OleListing(file), expected);

    TCompoundFileReader reader(file);
    std::vector<std::string> names = reader.RootNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Big", "Empty", "Macros", "Small"}));
    // Stream names match without regard to case.
    EXPECT_EQ(ReadAll(*reader.OpenStream("big")), Pattern(10000, 1));
    EXPECT_EQ(ReadAll(*reader.OpenStream("SMALL")), Pattern(100, 2));
    EXPECT_EQ(reader.OpenStream("Empty")->Size(), 0u);
    // A storage is not a stream, so opening it gives nullptr, just as a missing name does.
    EXPECT_EQ(reader.OpenStream("Macros"), nullptr);
    EXPECT_EQ(reader.OpenStream("Missing"), nullptr);
    EXPECT_EQ(reader.RootClassId()[0], 0x20);
    // Random access across sector boundaries of both kinds of stream.
    auto big = reader.OpenStream("Big");
    std::string piece(1500, '\0');
    // Bytes 4000 to 5500 of the big stream cross several sector boundaries.
    big->ReadAt(4000, piece.size(), piece.data());
    EXPECT_EQ(piece, Pattern(10000, 1).substr(4000, 1500));
    auto small = reader.OpenStream("Small");
    // Bytes 60 to 70 of the small stream span offset 64, so the read joins two pieces of the small
    // stream.
    small->ReadAt(60, 10, piece.data());
    EXPECT_EQ(piece.substr(0, 10), Pattern(100, 2).substr(60, 10));
    // 95 + 10 reaches past the end of the 100-byte stream, so the read throws instead of returning
    // a short result.
    EXPECT_THROW(small->ReadAt(95, 10, piece.data()), std::runtime_error);

    // Copying keeps everything but the skipped stream, storages with their ids and bits.
    std::filesystem::path copy = dir / "copy.cfb";
    {
        TCompoundFileWriter writer(copy);
        writer.SetRootClassId(reader.RootClassId());
        writer.BeginStream("Workbook");
        writer.Write("new");
        writer.EndStream();
        // The skip list says "big" in lower case, yet Big is left out, so skipped names also match
        // regardless of case.
        reader.CopyEntries(writer, {"big"});
        writer.Close();
    }
    // Drops the Big line, which comes first, and puts the Workbook line in front; this text only
    // serves to build sortedExpected.
    std::string copied = expected;
    copied.erase(0, copied.find('\n') + 1);
    copied = Line("Workbook", "new") + copied;
    std::string listing = OleListing(copy);
    // olefile lists in name order; Workbook sorts last.
    std::string sortedExpected = copied.substr(copied.find('\n') + 1);
    // The Workbook line moves from the front to just before the root line, where name order places
    // it.
    sortedExpected.insert(sortedExpected.find("root "), Line("Workbook", "new"));
    EXPECT_EQ(listing, sortedExpected);
}

TEST(CompoundFile, StreamOfEightMegabytesNeedsTheDifatAndReadsBack) {
    TTempDir dir;
    std::filesystem::path file = dir / "large.cfb";
    // 8 << 20 bytes is 8 MiB.
    std::string data = Pattern(8u << 20, 9);
    {
        TCompoundFileWriter writer(file);
        writer.BeginStream("Workbook");
        // 65537 is one more than 64 KiB, so the chunk edges drift across sector edges instead of
        // lining up with them.
        WriteChunked(writer, data, 65537);
        writer.EndStream();
        writer.BeginStream("Tail");
        writer.Write("tail");
        writer.EndStream();
        writer.Close();
    }
    // 8 MB take 16384 sectors, described by 129 FAT sectors: more than the header's 109.
    std::ifstream in(file, std::ios::binary);
    char header[512];
    in.read(header, sizeof header);
    // The header's FAT sector count at offset 44 must exceed the 109 DIFAT slots held in the
    // header itself.
    EXPECT_GT(static_cast<std::uint8_t>(header[44]), 109);
    // Exactly one DIFAT sector is counted at offset 72.
    EXPECT_EQ(static_cast<std::uint8_t>(header[72]), 1);
    // No root class id was set, so olefile prints an empty one.
    EXPECT_EQ(OleListing(file), Line("Tail", "tail") + Line("Workbook", data) + "root \n");
    TCompoundFileReader reader(file);
    // Comparing digests keeps the failure message short for an 8 MiB stream.
    EXPECT_EQ(Digest(ReadAll(*reader.OpenStream("Workbook"))), Digest(data));
}

TEST(CompoundFile, WithoutCloseTheFileIsRemoved) {
    TTempDir dir;
    {
        // Leaving scope without Close must remove the file, even with 9000 bytes already written.
        TCompoundFileWriter writer(dir / "open.cfb");
        writer.BeginStream("Workbook");
        writer.Write(Pattern(9000, 1));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "open.cfb"));
}

TEST(CompoundFile, ReadsAWorkbookMadeByAnotherProgram) {
    // This is a sample workbook from the xlrd package; the test is skipped when the package is not
    // installed.
    std::filesystem::path file = "/usr/share/doc/python3-xlrd/examples/namesdemo.xls";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "no sample workbook installed";
    TCompoundFileReader reader(file);
    std::vector<std::string> names = reader.RootNames();
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names)
        listing += Line(name, ReadAll(*reader.OpenStream(name)));
    std::string ole = OleListing(file);
    // Both listings are in name order, and only the stream lines before olefile's root line are
    // compared.
    EXPECT_EQ(listing, ole.substr(0, ole.find("root ")));
    EXPECT_EQ(names.size(), 3u);
}

// Little-endian: the lowest byte comes first.
std::string Bytes32(std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

void Set32(std::string& bytes, std::size_t at, std::uint32_t v) {
    bytes.replace(at, 4, Bytes32(v));
}

// Builds one 128-byte directory entry. The UTF-16 name has only its low bytes set. Offset 64 holds
// the name length in bytes including the terminator, so "Root Entry" gives 22. Offset 66 holds the
// type and 67 the color, which CheckTree reads as 0 for red and 1 for black. Offsets 68, 72 and 76
// hold the left, right and child links, 116 the start sector and 120 the size.
std::string Entry(const std::u16string& name, int type, int color, std::uint32_t left,
                  std::uint32_t right, std::uint32_t child, std::uint32_t start,
                  std::uint32_t size) {
    std::string e(128, '\0');
    for (std::size_t i = 0; i < name.size(); ++i)
        e[2 * i] = static_cast<char>(name[i]);
    e[64] = static_cast<char>((name.size() + 1) * 2);
    e[66] = static_cast<char>(type);
    e[67] = static_cast<char>(color);
    Set32(e, 68, left);
    Set32(e, 72, right);
    Set32(e, 76, child);
    Set32(e, 116, start);
    Set32(e, 120, size);
    return e;
}

TEST(CompoundFile, ReadsAVersionFourFileBuiltByHand) {
    // Markers for the end of a sector chain and for an empty link.
    const std::uint32_t end = 0xFFFFFFFE, none = 0xFFFFFFFF;
    std::string header(4096, '\0');
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    header.replace(24, 10, std::string("\x3E\0\4\0\xFE\xFF\x0C\0\6\0", 10));
    Set32(header, 40, 1); // directory sectors
    Set32(header, 44, 1); // FAT sectors
    Set32(header, 48, 1); // directory start
    Set32(header, 56, 4096);
    Set32(header, 60, 2); // mini FAT start
    Set32(header, 64, 1);
    Set32(header, 68, end); // no DIFAT sectors
    // Only the first DIFAT slot in the header is used; it points to sector 0, where the FAT lives,
    // and the other 108 slots hold none.
    for (int i = 0; i < 109; ++i)
        Set32(header, 76 + 4 * i, i == 0 ? 0 : none);
    std::string fat(4096, '\xFF');
    // One link per sector in file order: sector 0 is marked as the FAT itself, sectors 1 to 3 are
    // single-sector chains for the directory, mini FAT and mini stream, and Big chains from 4 to
    // 5.
    std::uint32_t links[] = {0xFFFFFFFD, end, end, end, 5, end};
    for (int i = 0; i < 6; ++i)
        Set32(fat, 4 * i, links[i]);
    // The root's child is Small, whose left link is the red entry Big; Big sorts first because it
    // is shorter. The root's start 3 and size 128 place the mini stream in sector 3.
    std::string directory = Entry(u"Root Entry", 5, 1, none, none, 1, 3, 128) +
                            Entry(u"Small", 2, 1, 2, none, none, 0, 100) +
                            Entry(u"Big", 2, 0, none, none, none, 4, 5000);
    directory.resize(4096, '\0');
    std::string miniFat(4096, '\xFF');
    // Small starts at mini sector 0 and chains to 1, so two mini sectors hold its 100 bytes,
    // filling the root's 128.
    Set32(miniFat, 0, 1);
    Set32(miniFat, 4, end);
    std::string mini = Pattern(100, 5);
    mini.resize(4096, '\0');
    std::string big = Pattern(5000, 6);
    // The 5000 bytes are padded to two whole 4096-byte sectors, 4 and 5.
    big.resize(8192, '\0');
    TTempDir dir;
    std::filesystem::path file = dir / "v4.cfb";
    // The parts follow one another, so the header takes the first 4096 bytes and sector n starts
    // at 4096 * (n + 1).
    std::ofstream(file, std::ios::binary) << header << fat << directory << miniFat << mini << big;

    ASSERT_EQ(OleListing(file),
              Line("Big", Pattern(5000, 6)) + Line("Small", Pattern(100, 5)) + "root \n");
    TCompoundFileReader reader(file);
    EXPECT_EQ(reader.RootNames(), (std::vector<std::string>{"Big", "Small"}));
    EXPECT_EQ(ReadAll(*reader.OpenStream("Big")), Pattern(5000, 6));
    EXPECT_EQ(ReadAll(*reader.OpenStream("Small")), Pattern(100, 5));
}

//! Checks the red-black rules and the name order of a storage's tree; gives its black height.
int CheckTree(const std::string& file, std::size_t dirAt, std::uint32_t id, bool parentRed,
              std::vector<std::u16string>& order) {
    // An empty link counts as one black leaf, which is the base of every black height.
    if (id == 0xFFFFFFFF)
        return 1;
    // Entries are 128 bytes apart from the directory's start, and a color byte of 0 means red.
    const char* e = file.data() + dirAt + 128 * id;
    bool red = e[67] == 0;
    EXPECT_FALSE(red && parentRed) << "red entry " << id << " under a red one";
    auto link = [&](int at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(e[at])) |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(e[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(e[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(e[at + 3])) << 24;
    };
    // The walk is in order (left subtree, then the entry, then the right subtree), so order
    // receives names in the sequence the tree claims to sort them.
    int left = CheckTree(file, dirAt, link(68), red, order);
    std::u16string name;
    // The name length at offset 64 counts bytes including the terminator, giving e[64] / 2 - 1
    // characters; only low bytes are read and uppercased, so the compared order ignores case.
    for (int i = 0; i < e[64] / 2 - 1; ++i)
        name += static_cast<char16_t>(std::toupper(static_cast<unsigned char>(e[2 * i])));
    order.push_back(name);
    int right = CheckTree(file, dirAt, link(72), red, order);
    EXPECT_EQ(left, right) << "black heights differ below entry " << id;
    // An entry adds one only when it is black: a black entry over two empty links returns 1 + 1 =
    // 2.
    return left + (red ? 0 : 1);
}

TEST(CompoundFile, EachStorageHoldsAValidRedBlackTreeInNameOrder) {
    TTempDir dir;
    // The counts include sizes on both sides of 4, 8, 16 and 32, where a balanced tree gains
    // another level.
    for (int count : {1, 2, 3, 4, 5, 6, 7, 8, 12, 15, 16, 17, 31, 40}) {
        std::filesystem::path path = dir / "tree.cfb";
        {
            TCompoundFileWriter writer(path);
            for (int i = 0; i < count; ++i) {
                // Names alternate R and q, with 1 to 3 letters followed by the index (R0, qq1,
                // RRR2, q3 and so on), so both length and case-blind comparison decide the order.
                std::string name = std::string(1 + i % 3, i % 2 ? 'q' : 'R') + std::to_string(i);
                writer.BeginStream(name);
                writer.EndStream();
            }
            writer.Close();
        }
        std::ifstream in(path, std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::uint32_t dirStart =
            static_cast<std::uint8_t>(file[48]) | static_cast<std::uint8_t>(file[49]) << 8;
        // The 512-byte header comes before sector 0, so sector s begins at 512 * (s + 1); only the
        // low two bytes of the start are read.
        std::size_t dirAt = 512 * (dirStart + 1);
        // The root entry is entry 0, and its child link at offset 76 is the root of the tree.
        std::uint32_t root = *reinterpret_cast<const std::uint32_t*>(file.data() + dirAt + 76);
        std::vector<std::u16string> order;
        // Passing parentRed as true makes a red tree root also fail the red-under-red check.
        CheckTree(file, dirAt, root, true, order);
        EXPECT_EQ(file[dirAt + 128 * root + 67], 1) << "the tree's root is black";
        ASSERT_EQ(order.size(), static_cast<std::size_t>(count));
        // Order is by length first, then by the uppercased name.
        for (std::size_t i = 1; i < order.size(); ++i)
            EXPECT_TRUE(order[i - 1].size() < order[i].size() ||
                        (order[i - 1].size() == order[i].size() && order[i - 1] < order[i]))
                << count << " entries, at " << i;
    }
}

struct TDamage {
    const char* Name;
    void (*Patch)(std::string& file, std::size_t dirAt, std::size_t fatAt);
    const char* Message;
};

// In the patches, entry 1 is Big and entry 2 is Small, each 128 bytes after the one before. Within
// an entry, 68 and 72 are the left and right links, 76 the child, 116 the start sector and 120 the
// size. The FAT loop case points Big's sector 5 back to sector 2, and the huge FAT count case
// overwrites the header's FAT sector count at offset 44.
TEST(CompoundFile, DamagedFilesGiveAClearError) {
    // Our own layout: header, Big (20 sectors from sector 0), then the mini stream, mini FAT,
    // directory (root, Big, Small) and FAT.
    const TDamage cases[] = {
        {"cut short", [](std::string& f, std::size_t, std::size_t) { f.resize(512 * 10); },
         "is damaged"},
        {"no signature", [](std::string& f, std::size_t, std::size_t) { f[0] = 'x'; },
         "is not a compound file"},
        {"tiny", [](std::string& f, std::size_t, std::size_t) { f.resize(100); },
         "is not a compound file"},
        {"FAT loop", [](std::string& f, std::size_t, std::size_t fat) { Set32(f, fat + 4 * 5, 2); },
         "runs in a loop"},
        {"sector out of range",
         [](std::string& f, std::size_t d, std::size_t) { Set32(f, d + 128 + 116, 5000); },
         "outside the file"},
        {"directory loop",
         [](std::string& f, std::size_t d, std::size_t) {
             // Big and Small point at each other through both links, so a walk through the links
             // returns to where it started.
             Set32(f, d + 128 + 72, 2);
             Set32(f, d + 256 + 72, 1);
             Set32(f, d + 128 + 68, 2);
             Set32(f, d + 256 + 68, 1);
         },
         "linked in a loop"},
        {"child outside the directory",
         [](std::string& f, std::size_t d, std::size_t) { Set32(f, d + 76, 1000); },
         "outside the directory"},
        {"huge size",
         [](std::string& f, std::size_t d, std::size_t) { Set32(f, d + 128 + 120, 0xFFFFFFF0); },
         "larger than the file"},
        {"small stream outside the mini stream",
         [](std::string& f, std::size_t d, std::size_t) { Set32(f, d + 256 + 116, 200); },
         "outside the mini stream"},
        {"huge FAT count",
         [](std::string& f, std::size_t, std::size_t) { Set32(f, 44, 0x7FFFFFFF); },
         "more sectors than the file holds"},
        {"bad version", [](std::string& f, std::size_t, std::size_t) { f[26] = 7; }, "version 7"},
    };
    TTempDir dir;
    std::filesystem::path good = dir / "good.cfb";
    {
        TCompoundFileWriter writer(good);
        writer.BeginStream("Big");
        writer.Write(Pattern(10000, 1));
        writer.EndStream();
        writer.BeginStream("Small");
        writer.Write(Pattern(100, 2));
        writer.EndStream();
        writer.Close();
    }
    std::ifstream in(good, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    auto get32 = [&](std::size_t at) {
        return *reinterpret_cast<const std::uint32_t*>(original.data() + at);
    };
    // The directory start at offset 48 and the first DIFAT slot at offset 76 give the file offsets
    // of the directory and the FAT.
    std::size_t dirAt = 512 * (get32(48) + 1);
    std::size_t fatAt = 512 * (get32(76) + 1);
    for (const TDamage& damage : cases) {
        // Each case patches a fresh copy, so damage from one case never combines with another.
        std::string bytes = original;
        damage.Patch(bytes, dirAt, fatAt);
        std::filesystem::path path = dir / "damaged.xls";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        try {
            TCompoundFileReader reader(path);
            // Reading every stream in full brings out damage that shows only during reading.
            for (const std::string& name : reader.RootNames())
                if (auto stream = reader.OpenStream(name))
                    ReadAll(*stream);
            // This is reached only when neither opening nor reading threw.
            ADD_FAILURE() << damage.Name << ": no error";
        } catch (const EWorkbookError& e) {
            std::string text = e.what();
            EXPECT_NE(text.find(damage.Message), std::string::npos) << damage.Name << ": " << text;
            // The kind of error tells a file of another format from a damaged one.
            const bool notCompound = std::string(damage.Message) == "is not a compound file";
            // A wrong signature or a file too small for a header raises EWorkbookNotExcel, and
            // every other case raises EWorkbookDamaged.
            EXPECT_EQ(dynamic_cast<const EWorkbookNotExcel*>(&e) != nullptr, notCompound)
                << damage.Name;
            EXPECT_EQ(dynamic_cast<const EWorkbookDamaged*>(&e) != nullptr, !notCompound)
                << damage.Name;
            // The message must also name the file's path.
            EXPECT_NE(text.find(path.string()), std::string::npos) << damage.Name << ": " << text;
        }
    }
}

} // namespace
} // namespace tabulex::test
