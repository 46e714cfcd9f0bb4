// Texts in SQL compare in Access's General sort order: ORDER BY, GROUP BY, DISTINCT, Min and
// Max, =, LIKE and joins over accented, mixed-case, digit and punctuation texts.
#include "db/AccessFileWriter.h"
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "db/mdb/MdbGeneralSort.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulex {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each test gets a new fixture object, so SetUp writes a fresh order.mdb into its own temporary
// directory and opens it before the test body runs.
class GeneralOrderSql : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = (Dir.Path() / "order.mdb").string();
        // Ac pairs texts that differ only in case (Zoo and ZOO, coop and Coop, Éclair and éclair)
        // or only by punctuation; the keys of Other are written in another case than the Ac texts
        // they join to.
        TAccessFileWriter::Apply(
            path, "",
            {"create table Ac (Id long, T text(50))",
             "insert into Ac values (1, 'Fig'), (2, '\u00C9clair'), (3, 'Eagle'), (4, 'Zoo'), "
             "(5, 'ecru'), (6, 'O''Brien'), (7, '\u00C9cole'), (8, 'ZOO'), (9, '10'), "
             "(10, '9'), (11, '1a'), (12, 'co-op'), (13, 'coop'), (14, 'Coop'), "
             "(15, '\u00E9clair'), (16, 'Obrien'), (17, 'ab'), (18, 'A1'), (19, 'a_b'), "
             "(20, 'a b')",
             "create table Other (K text(50), V long)",
             "insert into Other values ('zoo', 1), ('\u00C9CLAIR', 2), ('eclair', 3)"});
        Connection.SetDatabase(path);
        Connection.Open();
    }

    // Each row becomes the text of its fields joined by '|', so a row with Id 2 and V 2 reads
    // "2|2"; rows keep the order the statement gives them.
    std::vector<std::string> Rows(const std::string& sql) {
        TDbQuery query(Connection);
        query.SetSql(sql);
        query.Open();
        std::vector<std::string> rows;
        for (; !query.Eof(); query.Next()) {
            std::string row;
            for (int i = 0; i < query.FieldCount(); ++i)
                row += (i ? "|" : "") + std::string(query.AsText(i));
            rows.push_back(row);
        }
        return rows;
    }

    test::TTempDir Dir;
    TDbConnection Connection;
};

TEST_F(GeneralOrderSql, OrderByPutsAccentsAfterTheLettersAndIgnoresCase) {
    // Éclair lands between Eagle and ecru: the accent only counts once the letters tie, and its
    // 'c' already puts it before ecru.
    EXPECT_THAT(Rows("SELECT T FROM Ac WHERE Id <= 5 ORDER BY T"),
                ElementsAre("Eagle", "\u00C9clair", "ecru", "Fig", "Zoo"));
    EXPECT_THAT(Rows("SELECT T FROM Ac WHERE Id IN (6, 7) ORDER BY T"),
                ElementsAre("\u00C9cole", "O'Brien"));
    // Character by character: a blank, then the underscore, then digits, then letters, as
    // the keys of Access-made indexes weigh them; letter case not at all.
    EXPECT_THAT(Rows("SELECT T FROM Ac WHERE Id IN (9, 10, 11) ORDER BY T DESC"),
                ElementsAre("9", "1a", "10"));
    EXPECT_THAT(Rows("SELECT T FROM Ac WHERE Id >= 17 ORDER BY T"),
                ElementsAre("a b", "a_b", "A1", "ab"));
}

TEST_F(GeneralOrderSql, GroupByDistinctMinAndMaxTakeCaseVariantsAsOneText) {
    // IN matches Zoo, ZOO, coop and Coop but not co-op, and case variants fall into one group,
    // giving two groups of two.
    EXPECT_THAT(Rows("SELECT Count(*) FROM Ac WHERE T IN ('zoo', 'coop') GROUP BY T ORDER BY T"),
                ElementsAre("2", "2"));
    // Of the twenty texts, three pairs differ only in case, so 20 - 3 = 17 distinct texts remain.
    EXPECT_EQ(Rows("SELECT DISTINCT T FROM Ac").size(), 17u);
    EXPECT_THAT(Rows("SELECT Min(T), Max(T) FROM Ac WHERE Id <= 5"), ElementsAre("Eagle|Zoo"));
    EXPECT_THAT(Rows("SELECT Min(T) FROM Ac WHERE Id IN (2, 5, 6)"), ElementsAre("\u00C9clair"));
}

TEST_F(GeneralOrderSql, EqualsLikeAndJoinsMatchWithoutRegardToCaseButNotToAccents) {
    struct TCase {
        const char* Where;
        std::vector<std::string> Ids;
    };
    // 'eclair' finds nothing because the accent counts; the range from 'e' to 'f' takes Eagle,
    // Éclair, ecru, École and éclair; the doubled quote in 'o''*' is one apostrophe, so Obrien
    // stays out.
    const TCase cases[] = {
        {"T = 'ZOO'", {"4", "8"}},
        {"T = '\u00E9CLAIR'", {"2", "15"}},
        {"T = 'eclair'", {}},
        {"T = 'COOP'", {"13", "14"}},
        {"T Like '\u00E9c*'", {"2", "7", "15"}},
        {"T Like 'o''*'", {"6"}},
        {"T > 'e' AND T < 'f'", {"2", "3", "5", "7", "15"}},
    };
    for (const TCase& c : cases)
        EXPECT_THAT(Rows(std::string("SELECT Id FROM Ac WHERE ") + c.Where + " ORDER BY Id"),
                    ElementsAreArray(c.Ids))
            << c.Where;
    // 'zoo' joins Ids 4 and 8 with V 1, 'ÉCLAIR' joins 2 and 15 with V 2, and 'eclair' joins
    // nothing.
    EXPECT_THAT(
        Rows("SELECT Ac.Id, Other.V FROM Ac INNER JOIN Other ON Ac.T = Other.K ORDER BY Ac.Id"),
        ElementsAre("2|2", "4|1", "8|1", "15|2"));
}

TEST(GeneralOrder, KeysOrderLettersBeyondTheKnownOnesAfterThemAndStayCaseBlind) {
    // Texts in their order: Latin letters the order knows, accented ones it derives from
    // their letter, then scripts only the Unicode collation orders.
    const std::vector<std::string> ordered = {"a",      "\u00E1", "\u0101", "b",     "z",
                                              "\u03B1", "\u03B2", "\u0436", "\u4E00"};
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i)
        EXPECT_LT(CompareGeneralOrder(ordered[i], ordered[i + 1]), 0)
            << ordered[i] << " " << ordered[i + 1];
    // Cyrillic capitals equal their small letters, e with a combining acute equals the precomposed
    // é, and е and ё stay different.
    EXPECT_EQ(CompareGeneralOrder("\u0416\u0423\u041A", "\u0436\u0443\u043A"), 0);
    EXPECT_EQ(CompareGeneralOrder("e\u0301", "\u00E9"), 0);
    EXPECT_NE(CompareGeneralOrder("\u0435", "\u0451"), 0);
}

} // namespace
} // namespace tabulex
