/*
 * Checks that encoding names map to one canonical name in any letter case and under common
 * aliases. It also checks that an unknown name fails the export with a message before any file is
 * created, and that an alias selects its real byte encoding.
 */
#include "writer/TextEncoder.h"

#include "writer/XmlJsonHtmlSupport.h"
#include "writer/html/HtmlExportOptions.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

TEST(TextEncoder, EncodingNamesAreReadInAnyLetterCaseAndTheirUsualAliases) {
    const std::pair<const char*, const char*> cases[] = {
        {"UTF-8", "UTF-8"},
        {"utf-8", "UTF-8"},
        {"utf8", "UTF-8"},
        {"UTF8", "UTF-8"},
        {"UTF-8 + BOM", "UTF-8 + BOM"},
        {"utf-8-bom", "UTF-8 + BOM"},
        {"ansi", "ANSI"},
        {"ANSI", "ANSI"},
        {"Unicode", "Unicode"},
        {"unicode", "Unicode"},
        {"UTF-16", "Unicode"},
        {"utf-16le", "Unicode"},
        {"Unicode Big Endian", "Unicode Big Endian"},
        {"UTF-16BE", "Unicode Big Endian"},
    };
    for (const auto& [name, canonical] : cases)
        EXPECT_EQ(CanonicalEncodingName(name), canonical) << name;
}

// A name that is no encoding fails the item with a message; no file is made and no encoding
// is chosen for it.
TEST(TextEncoder, AnUnknownEncodingFailsTheItemBeforeItsFileIsMade) {
    TTempDir dir;
    // Every name shares one page path, so the existence check after each run also shows that no
    // earlier failing name left a file behind.
    for (const char* name : {"latin1", "utf-7", "", "UTF-8 BOM please"}) {
        TExportRun run{{"A"}, {{"x"}}};
        run.Encoding = name;
        THtmlExportOptions options;
        const std::string out = run.Run(options, dir / "page.html");
        EXPECT_EQ(out, "<failed: Unknown encoding \"" + std::string(name) +
                           "\": use ANSI, UTF-8, UTF-8 + BOM, Unicode or Unicode Big Endian>")
            << name;
        EXPECT_FALSE(std::filesystem::exists(dir / "page.html")) << name;
    }
}

TEST(TextEncoder, AnAliasWritesItsEncoding) {
    TTempDir dir;
    // The explicit length 12 keeps the embedded NUL bytes, which would otherwise end the literal.
    // Under utf8 the two-byte source value comes out unchanged; under utf-16 it becomes one
    // little-endian 16-bit unit.
    const std::pair<const char*, std::string> cases[] = {
        {"utf8", "<td>\xC3\xA9</td>"},
        {"utf-16", std::string("<\0t\0d\0>\0\xE9\0<\0", 12)},
    };
    for (const auto& [name, cell] : cases) {
        TExportRun run{{"A"}, {{"\xC3\xA9"}}};
        run.Encoding = name;
        THtmlExportOptions options;
        // find is used because the cell sits inside the full page markup.
        EXPECT_NE(run.Run(options, dir / "page.html").find(cell), std::string::npos) << name;
    }
}

} // namespace
} // namespace tabulex::test
