/*
 * Runs Access SQL end to end through TAccessSqlTestDb against a few small tables and checks the
 * results as rendered text. Rows gives one string per row, Value gives one row as a string, and
 * Columns gives the result column names. In these strings the columns of a row are joined by "|",
 * Null shows as "<null>", and a trailing r marks a real number. SetUp refills the tables for each
 * test, so no test sees another's data. Expected failures, such as overflow or an unknown name,
 * are checked as std::runtime_error.
 */
#include "db/AccessSqlTestDb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulex {
namespace {

using test::TAccessSqlTestDb;
using ::testing::ElementsAre;

class AccessSqlExecuteTest : public ::testing::Test {
protected:
    TAccessSqlTestDb Db;

    void SetUp() override {
        // Customers has Null names and a Null city, and stores Active as the Yes/No values -1 and
        // 0. Order 13 points to customer 9, who does not exist. Scores has a tie at 80 for the TOP
        // tests.
        Db.Exec(R"(
            CREATE TABLE Customers (Id INTEGER, [First Name] TEXT, [Last Name] TEXT, City TEXT,
                                    Active INTEGER);
            INSERT INTO Customers VALUES (1, 'Ann', 'Smith', 'Berlin', -1),
                                         (2, 'Bob', NULL, 'Paris', 0),
                                         (3, NULL, NULL, 'Berlin', -1),
                                         (4, 'Dora', 'Lee', NULL, 0);
            CREATE TABLE Orders (Id INTEGER, CustomerId INTEGER, OrderDate TEXT, Amount REAL);
            INSERT INTO Orders VALUES (10, 1, '1995-01-31 00:00:00', 100.5),
                                      (11, 1, '1995-02-15 13:45:00', 20),
                                      (12, 2, '1996-07-04 08:00:00', 75),
                                      (13, 9, '1997-12-31 23:59:59', 5);
            CREATE TABLE Items (OrderId INTEGER, Product TEXT, Qty INTEGER);
            INSERT INTO Items VALUES (10, 'Apple', 3), (10, 'Pear', 1), (11, 'Apple', 7),
                                     (12, 'Plum', 2);
            CREATE TABLE Scores (Name TEXT, Score INTEGER);
            INSERT INTO Scores VALUES ('a', 90), ('b', 80), ('c', 80), ('d', 70), ('e', 60);
        )");
    }
};

TEST_F(AccessSqlExecuteTest, AmpersandReadsNullAsEmptyText) {
    // Bob has no last name, so his row ends in a space; customer 3 has neither name and gives a
    // lone space.
    EXPECT_THAT(Db.Rows("SELECT [First Name] & ' ' & [Last Name] FROM Customers ORDER BY Id"),
                ElementsAre("Ann Smith", "Bob ", " ", "Dora Lee"));
    // With both sides Null the result is Null, while a single Null side reads as empty text.
    EXPECT_EQ(Db.Value("SELECT Null & Null"), "<null>");
    // True is written as -1 when joined as text, and 1.5 keeps its decimal point.
    EXPECT_EQ(Db.Value("SELECT 'n=' & 1.5 & True"), "n=1.5-1");
    // & binds more loosely than +: 1 & 2 + 3 is "15".
    EXPECT_EQ(Db.Value("SELECT 1 & 2 + 3"), "15");
}

TEST_F(AccessSqlExecuteTest, LikeIsCaseInsensitiveWithAccessWildcards) {
    // b* matches Berlin because Like ignores case; customer 4's Null city matches nothing.
    EXPECT_THAT(Db.Rows("SELECT City FROM Customers WHERE City Like 'b*' ORDER BY Id"),
                ElementsAre("Berlin", "Berlin"));
    EXPECT_THAT(Db.Rows("SELECT Name FROM Scores WHERE Name Not Like '[a-c]' ORDER BY Name"),
                ElementsAre("d", "e"));
    EXPECT_THAT(Db.Rows("SELECT Product FROM Items WHERE Product Like '?l*' ORDER BY OrderId"),
                ElementsAre("Plum"));
    // [!0-9] takes the non-digit A, # takes the digit 1, and B matches b because case is ignored.
    EXPECT_EQ(Db.Value("SELECT 'A1b' Like '[!0-9]#B'"), "-1");
    // Inside brackets, * is a literal star, not a wildcard.
    EXPECT_EQ(Db.Value("SELECT 'a*c' Like 'a[*]c'"), "-1");
    EXPECT_EQ(Db.Value("SELECT 'abc' Like 'a[*]c'"), "0");
    EXPECT_EQ(Db.Value("SELECT Null Like 'a*'"), "<null>");
    // % is no wildcard in Access, so the pattern matches only the literal text 50%.
    EXPECT_EQ(Db.Value("SELECT '50%' Like '50%'"), "-1");
    // Case is ignored for letters beyond ASCII too.
    EXPECT_EQ(Db.Value("SELECT 'Ünïcode' Like 'üNÏ*'"), "-1");
}

TEST_F(AccessSqlExecuteTest, IIfNzAndBooleans) {
    // Customer 2 has a Null last name, so Nz with one argument gives empty text; customer 4 has a
    // Null city, so Nz gives '?'.
    EXPECT_THAT(Db.Rows("SELECT IIf(Active, 'yes', 'no'), Nz([Last Name]), Nz(City, '?') "
                        "FROM Customers ORDER BY Id"),
                ElementsAre("yes|Smith|Berlin", "no||Paris", "yes||Berlin", "no|Lee|?"));
    // A Null condition counts as false, so IIf takes its third argument.
    EXPECT_EQ(Db.Value("SELECT IIf(Null, 1, 2)"), "2");
    // True equals -1, the value stored for the active customers 1 and 3.
    EXPECT_THAT(Db.Rows("SELECT Id FROM Customers WHERE Active = True ORDER BY Id"),
                ElementsAre("1", "3"));
    EXPECT_THAT(Db.Rows("SELECT Id FROM Customers WHERE Not Active ORDER BY Id"),
                ElementsAre("2", "4"));
    // Comparisons are Yes/No values: -1 and 0.
    EXPECT_EQ(Db.Value("SELECT 2 > 1"), "-1");
    EXPECT_EQ(Db.Value("SELECT (2 > 1) = True"), "-1");
    // IsNull gives -1 and 0, and & joins them as "-1" and "0" into "-10".
    EXPECT_EQ(Db.Value("SELECT IsNull(Null) & IsNull(1)"), "-10");
}

TEST_F(AccessSqlExecuteTest, ArithmeticOperators) {
    EXPECT_EQ(Db.Value("SELECT 7 Mod 3, -7 Mod 3, 5.5 Mod 2, 7 \\ 2, -7 \\ 2, 7.5 \\ 2"),
              "1|-1|0|3|-3|4");
    // -2 ^ 2 is -4 because ^ binds tighter than the unary minus; each ^ result here is real.
    EXPECT_EQ(Db.Value("SELECT 2 ^ 10, -2 ^ 2, 2 ^ -1"), "1024r|-4r|0.5r");
    // / gives a real even when it divides exactly, as 6 / 3 = 2r shows.
    EXPECT_EQ(Db.Value("SELECT 7 / 2, 6 / 3"), "3.5r|2r");
    // + joins two texts, adds a number to a numeric text, and gives Null when a side is Null.
    EXPECT_EQ(Db.Value("SELECT 'ab' + 'cd', 1 + '2', 'x' + Null"), "abcd|3|<null>");
    // Adding 1 to a date moves it one day, here past the end of January; subtracting 1 from March
    // 1 lands on the leap day. Two dates subtract to days, and 36 hours give 1.5.
    EXPECT_EQ(Db.Value("SELECT #1/31/1995# + 1, #3/1/1996# - 1, #1/2/2000 12:00# - #1/1/2000#"),
              "1995-02-01 00:00:00|1996-02-29 00:00:00|1.5r");
    // SQLite's own % gives Null for a zero divisor, but the Access Mod throws.
    EXPECT_THROW(Db.Value("SELECT 1 Mod 0"), std::runtime_error);
}

TEST_F(AccessSqlExecuteTest, DateFunctions) {
    // The WHERE keeps orders 11 and 12: order 10 falls before 2/15/1995 and order 13 is in 1997.
    // Weekday counts Sunday as 1, so Wednesday 1995-02-15 is 4 and Thursday 1996-07-04 is 5.
    EXPECT_THAT(Db.Rows("SELECT Year(OrderDate), Month(OrderDate), Day(OrderDate), "
                        "Hour(OrderDate), Minute(OrderDate), Weekday(OrderDate) FROM Orders "
                        "WHERE OrderDate >= #2/15/1995# AND OrderDate < #1/1/1997# ORDER BY Id"),
                ElementsAre("1995|2|15|13|45|4", "1996|7|4|8|0|5"));
    // DateAdd clamps to the month end: January 31 plus a month is February 29 in the leap year
    // 1996, and February 29 less a year is February 28.
    EXPECT_EQ(Db.Value("SELECT DateAdd('m', 1, #1/31/1996#), DateAdd('yyyy', -1, #2/29/1996#)"),
              "1996-02-29 00:00:00|1995-02-28 00:00:00");
    // DateDiff counts boundaries crossed, not time elapsed. Two hours over midnight count as 1
    // day, one day over New Year as 1 year, and one minute over the hour as 1 hour.
    EXPECT_EQ(Db.Value("SELECT DateDiff('d', #12/31/1999 23:00#, #1/1/2000 01:00#), "
                       "DateDiff('yyyy', #12/31/1999#, #1/1/2000#), "
                       "DateDiff('h', #1/1/2000 10:59#, #1/1/2000 11:00#)"),
              "1|1|1");
    // 2001-01-07 is the first Sunday of the year, so with weeks starting on Sunday it opens week
    // 2. 2000 is a leap year, so December 31 is day 366.
    EXPECT_EQ(Db.Value("SELECT DatePart('q', #8/1/2001#), DatePart('ww', #1/7/2001#), "
                       "DatePart('y', #12/31/2000#)"),
              "3|2|366");
    // DateSerial carries over: month 14 of 2000 is February 2001, and day 0 is the last day of
    // January. TimeSerial(25, -1, 0) is 24:59, one day past day zero, 1899-12-30.
    EXPECT_EQ(Db.Value("SELECT DateSerial(2000, 14, 0), TimeSerial(25, -1, 0)"),
              "2001-01-31 00:00:00|1899-12-31 00:59:00");
    // A number converts as days after 1899-12-30, with the fraction as the time of day, so .5 is
    // noon.
    EXPECT_EQ(Db.Value("SELECT CDate('1995-01-31'), CDate(35000.5), Year(35000)"),
              "1995-01-31 00:00:00|1995-10-28 12:00:00|1995");
    // Date() and Now() come back as 19-character text in the same form as the other dates, and
    // Date() ends at midnight.
    EXPECT_EQ(Db.Value("SELECT Len(Date()), Right(Date(), 8), Len(Now())"), "19|00:00:00|19");
}

TEST_F(AccessSqlExecuteTest, FormatOfDatesAndNumbers) {
    // Order 11 is 1995-02-15 13:45. mmm gives the month abbreviation, and nn stands for minutes
    // because mm is the month.
    EXPECT_THAT(Db.Rows("SELECT Format(OrderDate, 'yyyy-mm-dd'), Format(OrderDate, 'mmm d, yyyy'), "
                        "Format(OrderDate, 'hh:nn') FROM Orders WHERE Id = 11"),
                ElementsAre("1995-02-15|Feb 15, 1995|13:45"));
    // The Currency format adds a dollar sign, and Percent multiplies by 100, so 0.256 gives
    // 25.60%.
    EXPECT_EQ(Db.Value("SELECT Format(1234.5, '#,##0.00'), Format(0.5, '0.00'), "
                       "Format(1234.5, 'Currency'), Format(0.256, 'Percent')"),
              "1,234.50|0.50|$1,234.50|25.60%");
}

TEST_F(AccessSqlExecuteTest, RoundingAndConversions) {
    // Round sends a half to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2, 0.125 to 0.12 and
    // 0.375 to 0.38. An integer argument stays an integer, so Round(7) has no r.
    EXPECT_EQ(Db.Value("SELECT Round(2.5), Round(3.5), Round(-2.5), Round(0.125, 2), Round(0.375, "
                       "2), Round(7)"),
              "2r|4r|-2r|0.12r|0.38r|7");
    // CLng and CInt also round halves to even (2.5 to 2, -0.5 to 0). CInt reads numeric text, and
    // True converts to -1.
    EXPECT_EQ(Db.Value("SELECT CLng(2.5), CLng(3.5), CInt(-0.5), CInt('12.5'), CLng(True)"),
              "2|4|0|12|-1");
    // 40000 lies outside the Access Integer range of -32768 to 32767, so CInt fails.
    EXPECT_THROW(Db.Value("SELECT CInt(40000)"), std::runtime_error);
    EXPECT_THROW(Db.Value("SELECT CLng('abc')"), std::runtime_error);
    // Int rounds down, taking -2.5 to -3, while Fix drops the fraction, taking -2.5 to -2.
    EXPECT_EQ(Db.Value("SELECT Int(-2.5), Fix(-2.5), Abs(-3), Sgn(-0.1), Sqr(16)"),
              "-3r|-2r|3|-1|4r");
}

TEST_F(AccessSqlExecuteTest, TopKeepsTiesAndPercentRoundsUp) {
    // The second sort key breaks the tie at 80, so exactly two rows come back.
    EXPECT_THAT(Db.Rows("SELECT TOP 2 Name FROM Scores ORDER BY Score DESC, Name"),
                ElementsAre("a", "b"));
    // b and c tie at the second place: Access returns both.
    EXPECT_THAT(Db.Rows("SELECT TOP 2 Name FROM Scores ORDER BY Score DESC"),
                ElementsAre("a", "b", "c"));
    // In ascending order the scores below 90 are e 60, d 70, then b and c tied at 80 for third
    // place, so four rows come back.
    EXPECT_THAT(Db.Rows("SELECT TOP 3 Name FROM Scores WHERE Score < 90 ORDER BY Score"),
                ElementsAre("e", "d", "b", "c"));
    // Without ORDER BY there is no ranking to tie on, so TOP takes exactly n rows.
    EXPECT_EQ(Db.Rows("SELECT TOP 2 * FROM Scores").size(), 2u);
    // 30 percent of five rows is 1.5, rounded up to 2.
    EXPECT_THAT(Db.Rows("SELECT TOP 30 PERCENT Name FROM Scores ORDER BY Name"),
                ElementsAre("a", "b"));
    // TOP also works inside a derived table; the lowest score, 60, is unique, so one row is
    // counted.
    EXPECT_THAT(Db.Rows("SELECT count(1) FROM (SELECT TOP 1 * FROM Scores ORDER BY Score) a"),
                ElementsAre("1"));
    // Score 80 is the only score with two rows, so it alone ranks first by Count(*).
    EXPECT_THAT(Db.Rows("SELECT TOP 1 Score, Count(*) FROM Scores GROUP BY Score "
                        "ORDER BY Count(*) DESC"),
                ElementsAre("80|2"));
    // A correlated subquery gets exactly n rows: SQLite cannot count it a second time.
    EXPECT_THAT(Db.Rows("SELECT Id FROM Orders AS o WHERE Id IN (SELECT TOP 1 Id FROM Orders "
                        "WHERE CustomerId = o.CustomerId ORDER BY Amount DESC) ORDER BY Id"),
                ElementsAre("10", "12", "13"));
}

TEST_F(AccessSqlExecuteTest, NestedJoins) {
    // Customers 3 and 4 have no orders and drop out of the inner joins; order 13's customer 9 does
    // not exist.
    EXPECT_THAT(Db.Rows("SELECT c.[First Name], o.Id, i.Product "
                        "FROM (Customers AS c INNER JOIN Orders AS o ON c.Id = o.CustomerId) "
                        "INNER JOIN Items AS i ON o.Id = i.OrderId ORDER BY o.Id, i.Product"),
                ElementsAre("Ann|10|Apple", "Ann|10|Pear", "Ann|11|Apple", "Bob|12|Plum"));
    // Customers 3 and 4 keep a Null order id, while order 13 is dropped because the join keeps
    // every customer, not every order.
    EXPECT_THAT(Db.Rows("SELECT Customers.Id, Orders.Id FROM Orders RIGHT JOIN Customers "
                        "ON Orders.CustomerId = Customers.Id ORDER BY Customers.Id, Orders.Id"),
                ElementsAre("1|10", "1|11", "2|12", "3|<null>", "4|<null>"));
    // Customer 1 has two orders, but DISTINCTROW on a join returns each customer once.
    EXPECT_THAT(Db.Rows("SELECT DISTINCTROW Customers.Id FROM Customers INNER JOIN Orders "
                        "ON Customers.Id = Orders.CustomerId ORDER BY Customers.Id"),
                ElementsAre("1", "2"));
}

TEST_F(AccessSqlExecuteTest, GroupByHavingUnionAndSubqueries) {
    // Berlin is the only city with two customers; Paris and the Null city have one each.
    EXPECT_THAT(Db.Rows("SELECT City, Count(*) AS N FROM Customers GROUP BY City "
                        "HAVING Count(*) > 1"),
                ElementsAre("Berlin|2"));
    // Apple appears in orders 10 and 11, and First and Last return 10 and 11 for it.
    EXPECT_THAT(Db.Rows("SELECT Product, Sum(Qty), First(OrderId), Last(OrderId) FROM Items "
                        "GROUP BY Product ORDER BY Product"),
                ElementsAre("Apple|10|10|11", "Pear|1|10|10", "Plum|2|12|12"));
    // UNION drops the repeated Berlin, the WHERE drops the Null city, and ORDER BY names the first
    // SELECT's column.
    EXPECT_THAT(Db.Rows("SELECT City FROM Customers WHERE City Is Not Null UNION "
                        "SELECT Product FROM Items ORDER BY City"),
                ElementsAre("Apple", "Berlin", "Paris", "Pear", "Plum"));
    // UNION ALL keeps all four cities, including the Null and the repeat, plus the four items.
    EXPECT_EQ(Db.Rows("SELECT City FROM Customers UNION ALL SELECT Product FROM Items").size(), 8u);
    // Only orders 10 (100.5) and 12 (75) exceed 50; they belong to customers 1 and 2.
    EXPECT_THAT(Db.Rows("SELECT [First Name] FROM Customers WHERE Id IN "
                        "(SELECT CustomerId FROM Orders WHERE Amount > 50) ORDER BY Id"),
                ElementsAre("Ann", "Bob"));
    // Between takes its bounds in either order, so 85 And 75 selects b and c at 80. The subquery's
    // maximum, 90, minus 80 gives 10.
    EXPECT_THAT(Db.Rows("SELECT Name, (SELECT Max(Score) FROM Scores) - Score FROM Scores "
                        "WHERE Score Between 85 And 75 ORDER BY Name"),
                ElementsAre("b|10", "c|10"));
}

TEST_F(AccessSqlExecuteTest, UnnamedExpressionsAreNamedLikeAccess) {
    // Only unnamed expressions are numbered, starting at Expr1000. A qualified column keeps its
    // own name, and the alias N takes no number.
    EXPECT_THAT(Db.Columns("SELECT Id, Orders.Amount, Amount * 2, Count(*) AS N, Year(OrderDate) "
                           "FROM Orders GROUP BY Id, Amount, OrderDate"),
                ElementsAre("Id", "Amount", "Expr1000", "N", "Expr1001"));
}

TEST_F(AccessSqlExecuteTest, MisspeltNameFailsInsteadOfBecomingText) {
    // The test expects a name that is no column to throw.
    EXPECT_THROW(Db.Rows("SELECT [No Such Column] FROM Customers"), std::runtime_error);
}

} // namespace
} // namespace tabulex
