/*
 * Edits the B-tree of one existing index in place through a page writer: it looks up keys, inserts
 * entries, and removes single entries or every entry that points at a set of rows. TMdbIndexPage
 * turns a page's bytes into a list of whole entries, restoring the prefix the page stores once,
 * and turns the list back into bytes, throwing when the entries no longer fit. Leaf entries are a
 * key followed by a four-byte row pointer. Node entries add the four-byte child page, and each one
 * names the last entry of the child below it. Inserts and removals descend from the root and carry
 * any changed last name back up. Full pages split into new pages, linked to their siblings through
 * the previous and next page numbers at offsets 12 and 16.
 */
#include "db/mdb/MdbIndexEditor.h"

#include "db/DbError.h"
#include "db/mdb/MdbDefinition.h"
#include "db/mdb/MdbUsageMap.h"
#include "db/mdb/MdbValue.h"

#include <algorithm>
#include <cstring>

namespace tabulex {

namespace {

// Offset of the 16-bit length of the prefix that a page's entries share. Encode clears the page
// only from here on, so the type byte, the free count at 2, the table page at 4 and the links at
// 12, 16 and 20 survive a rewrite.
constexpr std::size_t kPrefixOffset = 24;
constexpr std::uint32_t kGlobalMap = 1 << 8; // page 1, row 0: the file's free pages
// A B-tree deeper than this would hold more entries than a file can: the links loop.
constexpr int kMaxDepth = 32;

// Thrown when bytes contradict the index layout, as opposed to EDbError, which is for layouts this
// editor will not change.
[[noreturn]] void Damaged(std::uint32_t page, const std::string& what) {
    throw EDbDamaged("The index page " + std::to_string(page) + " cannot be read: " + what + ".");
}

// A row pointer in an entry: big-endian, three bytes of page and one of row.
std::string BigEndian(std::uint32_t value) {
    // Most significant byte first, so bytewise order of entries matches numeric order: 0x00000302
    // (page 3, row 2) becomes 00 00 03 02 and sorts after 00 00 02 ff.
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

// Node pages of Access's own may name their last child apart from their entries; this editor
// adds entries only where every child is an entry.
void RefuseTailPage(const TMdbPageBytes& bytes, std::uint32_t number) {
    // Offset 20 of a node page holds that separate last child, and zero means there is none. Leaf
    // pages are never refused.
    if (bytes[0] == kMdbIndexNodePage && MdbU32(bytes.data() + 20) != 0)
        throw EDbError("The index page " + std::to_string(number) +
                       " keeps its last child apart from its entries, which this program "
                       "cannot change yet.");
}

// Counts the leading bytes both strings share: "abc" and "abd" give 2, and an empty string gives
// 0.
std::size_t CommonPrefix(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

} // namespace

// Each set bit of the mask marks the byte offset, within the entries area, where one entry ends
// and the next begins. A page of another type or another table throws EDbDamaged.
TMdbIndexPage TMdbIndexPage::Decode(const TMdbPageBytes& bytes, std::uint32_t tdefPage,
                                    std::uint32_t number) {
    if ((bytes[0] != kMdbIndexLeafPage && bytes[0] != kMdbIndexNodePage) ||
        MdbU32(bytes.data() + 4) != tdefPage)
        Damaged(number, "it is no index page of its table");
    TMdbIndexPage page;
    page.Leaf = bytes[0] == kMdbIndexLeafPage;
    const std::size_t prefixLength = MdbU16(bytes.data() + kPrefixOffset);
    std::string prefix;
    std::size_t start = 0;
    // The bound keeps end inside both the mask and the entries area, so a corrupt mask cannot
    // reach past the page.
    for (std::size_t end = 1; end < kMdbIndexMaskSize * 8 && end <= kMdbIndexCapacity; ++end) {
        if (!(bytes[kMdbIndexMaskOffset + end / 8] & (1u << (end % 8))))
            continue;
        std::string entry(reinterpret_cast<const char*>(bytes.data()) + kMdbIndexEntriesOffset +
                              start,
                          end - start);
        // Only the first entry is stored whole; its leading prefixLength bytes are left off every
        // later entry and put back here.
        if (page.Entries.empty()) {
            if (prefixLength > entry.size())
                Damaged(number, "its key prefix is longer than its first entry");
            prefix = entry.substr(0, prefixLength);
        } else {
            entry.insert(0, prefix);
        }
        // A leaf entry needs at least its row pointer; a node entry needs that plus the child
        // page.
        if (entry.size() < (page.Leaf ? 4u : 8u))
            Damaged(number, "an entry is too short");
        page.Entries.push_back(std::move(entry));
        start = end;
    }
    return page;
}

void TMdbIndexPage::Encode(TMdbPageBytes& bytes) const {
    // Entries are sorted, so whatever the first and last share, every entry between them shares
    // too. With one entry or none, no prefix is stored.
    const std::size_t prefix =
        Entries.size() > 1 ? CommonPrefix(Entries.front(), Entries.back()) : 0;
    // Clears the old mask too, so stale end bits from a longer old page cannot add entries.
    std::memset(bytes.data() + kPrefixOffset, 0, kMdbPageSize - kPrefixOffset);
    bytes[0] = Leaf ? kMdbIndexLeafPage : kMdbIndexNodePage;
    PutU16(bytes.data() + kPrefixOffset, static_cast<std::uint32_t>(prefix));
    std::size_t used = 0;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const std::size_t skip = i == 0 ? 0 : prefix;
        const std::size_t size = Entries[i].size() - skip;
        // This throw leaves the page partly written, which is why callers that catch it encode
        // into a copy.
        if (used + size > kMdbIndexCapacity)
            throw EDbError("An index page cannot hold its entries.");
        std::memcpy(bytes.data() + kMdbIndexEntriesOffset + used, Entries[i].data() + skip, size);
        used += size;
        // Sets the bit at the entry's end offset: an entry ending at byte 13 sets bit 5 of mask
        // byte 1.
        bytes[kMdbIndexMaskOffset + used / 8] |= static_cast<std::uint8_t>(1u << (used % 8));
    }
    PutU16(bytes.data() + 2, static_cast<std::uint32_t>(kMdbIndexCapacity - used));
}

// Reads the last four bytes big-endian: the row pointer in a leaf entry, the child page in a node
// entry.
std::uint32_t TMdbIndexPage::Pointer(const std::string& entry) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(entry.data() + entry.size() - 4);
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// A node entry without its child page is the leaf-style key and row pointer by which the parent
// names that child.
std::string TMdbIndexPage::Named(const std::string& entry) const {
    return Leaf ? entry : entry.substr(0, entry.size() - 4);
}

// Picks the first child whose name is no smaller than the entry. With names "B…" and "D…", an
// entry "C…" goes to child 1, and "E…", above every name, also goes to the last child.
std::size_t TMdbIndexPage::ChildFor(const std::string& entry, std::uint32_t number) const {
    if (Entries.empty())
        Damaged(number, "a node page has no entries");
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const std::string& e = Entries[i];
        if (e.compare(0, e.size() - 4, entry) >= 0)
            return i;
    }
    return Entries.size() - 1;
}

// Returns how many leaf entries were dropped. If the whole tree emptied, the root page keeps its
// number and is rewritten with no entries, siblings or tail link.
std::size_t TMdbIndexEditor::RemoveRows(const std::unordered_set<std::uint32_t>& rows) {
    std::string last;
    const std::size_t removed = Prune(FRoot, 0, rows, last);
    if (last.empty()) {
        TMdbPageBytes& root = FPages.Change(FRoot);
        TMdbIndexPage leaf;
        leaf.Encode(root);
        PutU32(root.data() + 12, 0);
        PutU32(root.data() + 16, 0);
        PutU32(root.data() + 20, 0);
    }
    return removed;
}

// Node entries hold the last entry of the page below them; when that entry went, the node
// takes the new last one, as Access keeps it. Should the new key not fit the node page, the
// old one stays: it is still no smaller than any key below, so searches find their way.
std::size_t TMdbIndexEditor::Prune(std::uint32_t page, int depth,
                                   const std::unordered_set<std::uint32_t>& rows,
                                   std::string& last) {
    // A cycle in the child links would otherwise recurse without end.
    if (depth > kMaxDepth)
        Damaged(page, "its tree is deeper than any index can be");
    TMdbIndexPage entries = TMdbIndexPage::Decode(FPages.Read(page), FTdefPage, page);
    // kept holds the surviving entries under new names; keptAsTheyWere holds the same survivors
    // under their old names, as the fallback when the new names overflow the page.
    TMdbIndexPage kept{entries.Leaf, {}};
    TMdbIndexPage keptAsTheyWere{entries.Leaf, {}};
    std::size_t removed = 0;
    for (auto& entry : entries.Entries) {
        const std::uint32_t pointer = TMdbIndexPage::Pointer(entry);
        if (entries.Leaf) {
            if (rows.count(pointer)) {
                ++removed;
                continue;
            }
            kept.Entries.push_back(entry);
        } else {
            std::string below;
            removed += Prune(pointer, depth + 1, rows, below);
            // A child left empty is taken out of its sibling chain and loses its entry; if every
            // child goes, this page reports itself empty to its own parent in turn.
            if (below.empty()) {
                Unlink(pointer);
                continue;
            }
            kept.Entries.push_back(below + entry.substr(entry.size() - 4));
        }
        keptAsTheyWere.Entries.push_back(std::move(entry));
    }
    TMdbIndexPage* written = &kept;
    // For a leaf both lists always match, so only the count shows a removal; for a node, a rename
    // alone also needs a write.
    if (kept.Entries != keptAsTheyWere.Entries || kept.Entries.size() != entries.Entries.size()) {
        TMdbPageBytes bytes = FPages.Read(page);
        try {
            kept.Encode(bytes);
        } catch (const EDbError&) {
            written = &keptAsTheyWere;
            written->Encode(bytes);
        }
        FPages.Change(page) = bytes;
    }
    // An empty last tells the caller that this page holds nothing and should be unlinked.
    last.clear();
    if (!written->Entries.empty()) {
        const std::string& end = written->Entries.back();
        last = entries.Leaf ? end : end.substr(0, end.size() - 4);
    }
    return removed;
}

// Splices the page out of its sibling chain: the previous page's next link (offset 16) takes this
// page's next, and the next page's previous link (offset 12) takes this page's previous. Zero
// means no neighbour.
void TMdbIndexEditor::Unlink(std::uint32_t page) {
    const TMdbPageBytes& bytes = FPages.Read(page);
    const std::uint32_t previous = MdbU32(bytes.data() + 12);
    const std::uint32_t next = MdbU32(bytes.data() + 16);
    if (previous != 0)
        PutU32(FPages.Change(previous).data() + 16, next);
    if (next != 0)
        PutU32(FPages.Change(next).data() + 12, previous);
    // Its entries are gone and nothing points to it; it stays the table's page until the
    // file is compacted.
    TMdbPageBytes& gone = FPages.Change(page);
    PutU32(gone.data() + 12, 0);
    PutU32(gone.data() + 16, 0);
}

} // namespace tabulex

namespace tabulex {

// Walks from the root to the leaf that should hold the entry, choosing a child with ChildFor at
// each node. It throws on node pages with a tail link and on loops.
std::uint32_t TMdbIndexEditor::LeafFor(const std::string& entry) {
    std::uint32_t page = FRoot;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            Damaged(page, "its tree is deeper than any index can be");
        const TMdbPageBytes& bytes = FPages.Read(page);
        RefuseTailPage(bytes, page);
        const TMdbIndexPage entries = TMdbIndexPage::Decode(bytes, FTdefPage, page);
        if (entries.Leaf)
            return page;
        page = TMdbIndexPage::Pointer(entries.Entries[entries.ChildFor(entry, page)]);
    }
}

bool TMdbIndexEditor::Contains(const std::string& key) {
    // Four zero bytes are the smallest row pointer, so the probe sorts at or before every entry
    // with this key: key "AB" gives "AB" 00 00 00 00, and "AB" 00 00 03 02 is no smaller than it.
    const std::string probe = key + std::string(4, '\0');
    std::uint32_t page = LeafFor(probe);
    // The first entry not below the probe may open the next leaf.
    for (int hops = 0; page != 0 && hops < 2; ++hops) {
        const TMdbPageBytes& bytes = FPages.Read(page);
        const TMdbIndexPage leaf = TMdbIndexPage::Decode(bytes, FTdefPage, page);
        for (const std::string& entry : leaf.Entries)
            if (entry >= probe)
                return entry.size() == probe.size() && entry.compare(0, key.size(), key) == 0;
        // Follows the next-sibling link; zero ends the search.
        page = MdbU32(FPages.Read(page).data() + 16);
    }
    return false;
}

std::vector<std::uint32_t> TMdbIndexEditor::RowsWithKey(const std::string& key) {
    std::vector<std::uint32_t> rows;
    const std::string probe = key + std::string(4, '\0');
    std::unordered_set<std::uint32_t> seen;
    // seen stops loops in the sibling links. Rows come out in index order, and the scan ends at
    // the first entry with another key.
    for (std::uint32_t page = LeafFor(probe); page != 0 && seen.insert(page).second;) {
        const TMdbIndexPage leaf = TMdbIndexPage::Decode(FPages.Read(page), FTdefPage, page);
        for (const std::string& entry : leaf.Entries) {
            if (entry < probe)
                continue;
            if (entry.size() != probe.size() || entry.compare(0, key.size(), key) != 0)
                return rows;
            rows.push_back(TMdbIndexPage::Pointer(entry));
        }
        page = MdbU32(FPages.Read(page).data() + 16);
    }
    return rows;
}

void TMdbIndexEditor::Insert(const std::string& key, std::uint32_t rowId) {
    // Because the row pointer follows the key, entries with equal keys sort by row.
    InsertBelow(FRoot, key + BigEndian(rowId), 0);
}

TMdbIndexEditor::TInserted TMdbIndexEditor::InsertBelow(std::uint32_t page,
                                                        const std::string& entry, int depth) {
    if (depth > kMaxDepth)
        Damaged(page, "its tree is deeper than any index can be");
    const TMdbPageBytes& bytes = FPages.Read(page);
    RefuseTailPage(bytes, page);
    TMdbIndexPage entries = TMdbIndexPage::Decode(bytes, FTdefPage, page);
    if (entries.Leaf) {
        // lower_bound keeps the leaf in bytewise order.
        auto at = std::lower_bound(entries.Entries.begin(), entries.Entries.end(), entry);
        entries.Entries.insert(at, entry);
        return Store(page, entries);
    }
    const std::size_t child = entries.ChildFor(entry, page);
    const std::uint32_t below = TMdbIndexPage::Pointer(entries.Entries[child]);
    TInserted inserted = InsertBelow(below, entry, depth + 1);
    // The child is renamed by its new last entry, which the insert may have changed.
    entries.Entries[child] = inserted.Last + BigEndian(below);
    // The right half of a split child gets its own entry just after the left half's entry.
    if (inserted.Split)
        entries.Entries.insert(entries.Entries.begin() + static_cast<std::ptrdiff_t>(child) + 1,
                               inserted.Split->second + BigEndian(inserted.Split->first));
    return Store(page, entries);
}

// Returns the page's new last name. When a non-root page splits, it also returns the new right
// page and that page's last name, for the parent to add.
TMdbIndexEditor::TInserted TMdbIndexEditor::Store(std::uint32_t page, TMdbIndexPage& entries) {
    TMdbPageBytes bytes = FPages.Read(page);
    try {
        entries.Encode(bytes);
        FPages.Change(page) = bytes;
        return {entries.Named(entries.Entries.back()), std::nullopt};
    } catch (const EDbError&) {
        // Full: the entries split in two halves of about equal size.
    }
    // Splits by count, not by bytes: five entries give two on the left and three on the right.
    const auto middle = static_cast<std::ptrdiff_t>(entries.Entries.size() / 2);
    TMdbIndexPage left{entries.Leaf, {entries.Entries.begin(), entries.Entries.begin() + middle}};
    TMdbIndexPage right{entries.Leaf, {entries.Entries.begin() + middle, entries.Entries.end()}};
    // The root keeps its page number, so both halves move to new linked pages and the root becomes
    // a node of two entries; nothing above needs to split.
    if (page == FRoot) {
        const std::uint32_t leftPage = NewPage(left, 0, 0);
        const std::uint32_t rightPage = NewPage(right, leftPage, 0);
        PutU32(FPages.Change(leftPage).data() + 16, rightPage);
        TMdbIndexPage root{false,
                           {left.Named(left.Entries.back()) + BigEndian(leftPage),
                            right.Named(right.Entries.back()) + BigEndian(rightPage)}};
        TMdbPageBytes& rootBytes = FPages.Change(page);
        root.Encode(rootBytes);
        PutU32(rootBytes.data() + 12, 0);
        PutU32(rootBytes.data() + 16, 0);
        return {root.Named(root.Entries.back()), std::nullopt};
    }
    // The right half goes to a new page between this page and its old next page, keeping the chain
    // in key order. The left half stays here and keeps its previous link.
    const std::uint32_t next = MdbU32(bytes.data() + 16);
    const std::uint32_t rightPage = NewPage(right, page, next);
    if (next != 0)
        PutU32(FPages.Change(next).data() + 12, rightPage);
    TMdbPageBytes& leftBytes = FPages.Change(page);
    left.Encode(leftBytes);
    PutU32(leftBytes.data() + 16, rightPage);
    return {left.Named(left.Entries.back()),
            std::make_pair(rightPage, right.Named(right.Entries.back()))};
}

// A new page of an index is entered in the index's own usage map (which Access keeps for the
// pages of each index, apart from the table's map) and leaves the file's map of free pages.
std::uint32_t TMdbIndexEditor::NewPage(const TMdbIndexPage& entries, std::uint32_t previous,
                                       std::uint32_t next) {
    const std::uint32_t page = FPages.Allocate();
    // The table definition shows which index has this root, so that index's own usage map marks
    // the page. An index with UsageMap 0 is skipped, and a map that refuses the page throws.
    const TMdbDefinition definition = TMdbDefinition::Read(FPages, FTdefPage, "?");
    for (const TMdbStoredIndex& index : definition.Indexes)
        if (index.Root == FRoot && index.UsageMap != 0 &&
            !TMdbUsageMap(FPages, index.UsageMap).Mark(page, true))
            throw EDbError("The page map of an index cannot take another page yet; compact the "
                           "database in Access first.");
    // Marking with false takes the page off the file's free pages.
    TMdbUsageMap(FPages, kGlobalMap).Mark(page, false);
    TMdbPageBytes& bytes = FPages.Change(page);
    entries.Encode(bytes);
    bytes[1] = 0x01;
    // This is the table page that Decode checks at offset 4.
    PutU32(bytes.data() + 4, FTdefPage);
    PutU32(bytes.data() + 12, previous);
    PutU32(bytes.data() + 16, next);
    return page;
}

} // namespace tabulex

namespace tabulex {

// Returns false, with nothing changed, when the entry is absent, a node on the way has a tail
// link, the entry is its leaf's only one, or the leaf will not encode. Emptied leaves are left to
// Prune.
bool TMdbIndexEditor::RemoveEntry(const std::string& key, std::uint32_t rowId) {
    const std::string entry = key + BigEndian(rowId);
    // The path records each level's node and chosen child, so renames can climb back up.
    std::vector<std::pair<std::uint32_t, std::size_t>> path; // node page, child taken
    std::uint32_t page = FRoot;
    TMdbIndexPage leaf;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            Damaged(page, "its tree is deeper than any index can be");
        const TMdbPageBytes& bytes = FPages.Read(page);
        if (bytes[0] == kMdbIndexNodePage && MdbU32(bytes.data() + 20) != 0)
            return false;
        leaf = TMdbIndexPage::Decode(bytes, FTdefPage, page);
        if (leaf.Leaf)
            break;
        const std::size_t child = leaf.ChildFor(entry, page);
        path.emplace_back(page, child);
        page = TMdbIndexPage::Pointer(leaf.Entries[child]);
    }
    const auto at = std::lower_bound(leaf.Entries.begin(), leaf.Entries.end(), entry);
    if (at == leaf.Entries.end() || *at != entry || leaf.Entries.size() == 1)
        return false;
    // Only removing a leaf's last entry changes the name its parent holds for it.
    const bool wasLast = at + 1 == leaf.Entries.end();
    leaf.Entries.erase(at);
    TMdbPageBytes bytes = FPages.Read(page);
    try {
        leaf.Encode(bytes);
    } catch (const EDbError&) {
        return false; // a shorter shared prefix can make fewer entries longer
    }
    FPages.Change(page) = bytes;
    if (wasLast)
        RenameUpwards(std::move(path), leaf.Entries.back(), page);
    return true;
}

// As in Prune: a node entry whose new name does not fit keeps the old one, which is still no
// smaller than any key below it.
void TMdbIndexEditor::RenameUpwards(std::vector<std::pair<std::uint32_t, std::size_t>> path,
                                    std::string last, std::uint32_t below) {
    // Climbs from the deepest node, renaming the child entry by last and pointing it at below. The
    // climb goes on only while the renamed child was its node's last entry, since only then does
    // that node's own name change, and the same name holds at every level.
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        TMdbPageBytes bytes = FPages.Read(step->first);
        TMdbIndexPage node = TMdbIndexPage::Decode(bytes, FTdefPage, step->first);
        node.Entries[step->second] = last + BigEndian(below);
        try {
            node.Encode(bytes);
        } catch (const EDbError&) {
            return;
        }
        FPages.Change(step->first) = bytes;
        if (step->second + 1 != node.Entries.size())
            return;
        below = step->first;
    }
}

} // namespace tabulex
