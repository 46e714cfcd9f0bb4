// Office-encrypted Access files of the shared fixtures: opened with their password, refused
// clearly without it, never written.

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/mdb/AccessReaders.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTableDump.h"
#include "e2e/CliSupport.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

using dbtest::MdbReaderDir;
using dbtest::OurRows;
using test::Fixture;
using test::ReadBytes;
using test::RunCommand;
using test::ShellQuote;

// All three open with "password". The order matters: later checks expect the first file's error to
// name RC4 CryptoAPI and the second's to name agile, and several tests use the second file only.
const char* const kEncrypted[] = {"encrypted/office-agile-4.2.accdb",
                                  "encrypted/office-agile-4.4.accdb",
                                  "password/V2010_with-password.accdb"};

// Empty when the open succeeds, else the EDbError message, so tests can check the wording for each
// password.
std::string OpenError(const std::string& path, const std::string& password) {
    TMdbFile::TOptions options;
    options.Password = password;
    try {
        TMdbFile::Open(path, options);
        return {};
    } catch (const EDbError& error) {
        return error.what();
    }
}

//! Rows of every table as mdb-reader gives them, "table: id|data" per row.
std::string MdbReaderRows(const std::string& path) {
    // Runs node from the mdb-reader folder so that the module import resolves there; the password
    // is fixed, the path arrives as process.argv[1], and only stdout is returned. Callers must
    // check MdbReaderDir first.
    return RunCommand("cd " + ShellQuote(MdbReaderDir()) +
                      " && node --input-type=module -e \"import R from 'mdb-reader'; import "
                      "{readFileSync} from 'fs'; const d = new R(readFileSync(process.argv[1]), "
                      "{password: 'password'}); for (const n of d.getTableNames()) for (const r "
                      "of d.getTable(n).getData()) console.log(n + ': ' + "
                      "Object.values(r).join('|'))\" " +
                      ShellQuote(path))
        .Output;
}

TEST(EncryptedAccess, ReadsTheSameValuesAsTheUnencryptedTwinAndMdbReader) {
    TABULEX_NEEDS_FIXTURES();
    TMdbFile::TOptions plain;
    // The unencrypted twin is dumped first; the assert below makes sure it holds the expected
    // rows, so that equal dumps prove the decryption and are not two matching failures.
    const auto twin = test::DumpUserTables(
        TMdbFile::Open(Fixture("password/V2010_no-password.accdb").string(), plain));
    ASSERT_EQ(twin.at("Table1"), "1|One|\n2|Two|\n3|Three|\n");
    TMdbFile::TOptions options;
    options.Password = "password";
    for (const char* name : kEncrypted) {
        SCOPED_TRACE(name);
        const std::string path = Fixture(name).string();
        const auto file = TMdbFile::Open(path, options);
        EXPECT_TRUE(file->IsEncrypted());
        EXPECT_EQ(test::DumpUserTables(file), twin);
        // Sorting in descending order through SQL shows the rows pass through the query engine and
        // not only the raw dump.
        EXPECT_EQ(OurRows(path, "SELECT * FROM Table1 ORDER BY ID DESC", "password"),
                  (std::vector<std::string>{"3|Three", "2|Two", "1|One"}));
        // The mdb-reader comparison runs only when that reader is installed; otherwise it is
        // skipped without failing.
        if (!MdbReaderDir().empty())
            EXPECT_EQ(MdbReaderRows(path), "Table1: 1|One\nTable1: 2|Two\nTable1: 3|Three\n");
    }
}

TEST(EncryptedAccess, RefusesAMissingOrWrongPasswordClearly) {
    TABULEX_NEEDS_FIXTURES();
    // An empty password gets the "protected" message. A change of letter case and a trailing space
    // both count as incorrect, so the password is compared exactly.
    const std::pair<const char*, const char*> cases[] = {
        {"", "is protected by a password (Office"},
        {"Password", "is not correct."},
        {"password ", "is not correct."},
    };
    for (const char* name : kEncrypted) {
        for (const auto& [password, expected] : cases) {
            SCOPED_TRACE(std::string(name) + " with \"" + password + "\"");
            const std::string error = OpenError(Fixture(name).string(), password);
            EXPECT_NE(error.find(expected), std::string::npos) << error;
        }
    }
    // The empty-password message also names the kind of encryption of each file.
    EXPECT_NE(OpenError(Fixture(kEncrypted[0]).string(), "").find("RC4 CryptoAPI"),
              std::string::npos);
    EXPECT_NE(OpenError(Fixture(kEncrypted[1]).string(), "").find("agile"), std::string::npos);
    TMdbFile::TOptions wrong;
    wrong.Password = "nope";
    // A wrong password throws EDbWrongPassword, a type callers can catch apart from other open
    // errors.
    EXPECT_THROW(TMdbFile::Open(Fixture(kEncrypted[1]).string(), wrong), EDbWrongPassword);
}

TEST(EncryptedAccess, ADamagedEncryptionHeaderIsNamedNotTakenForAWrongPassword) {
    TABULEX_NEEDS_FIXTURES();
    const std::string agile = ReadBytes(Fixture("encrypted/office-agile-4.4.accdb"));
    const std::string rc4 = ReadBytes(Fixture("encrypted/office-agile-4.2.accdb"));
    struct TCase {
        const std::string* Source;
        std::size_t Offset;
        std::string Bytes;
        const char* Expected;
    };
    // Each case overwrites a few bytes at a fixed offset of a fixture's image. The error must name
    // the file and the exact fault, and must not be reported as a wrong password.
    const TCase cases[] = {
        {&agile, 0x299, "\xF0\x0F", "gives a length of 4080 bytes, more than the"},
        {&agile, 0x29B, "\x07", "has an unknown version 7.4"},
        {&agile, 0x2A4, "<?xml", "is not well-formed XML"},
        {&rc4, 0x2A3, "\xFF", "gives a length of 255 bytes"},
        {&rc4, 0x299 + 2 + 12 + 0x7E, "\x08", "gives a salt of 8 bytes"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        std::string image = *c.Source;
        // The bytes are replaced in place with the same count, so the image keeps its length.
        image.replace(c.Offset, c.Bytes.size(), c.Bytes);
        TMdbFile::TOptions options;
        options.Password = "password";
        try {
            // The name given here is the one the message must quote. Any exception other than
            // EDbDamaged escapes the catch and fails the test.
            TMdbFile::OpenImage(image, "damaged.accdb", options);
            ADD_FAILURE() << "opened";
        } catch (const EDbDamaged& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("\"damaged.accdb\" is damaged: its encryption"),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
        }
    }
}

TEST(EncryptedAccess, IsOpenedReadOnly) {
    TABULEX_NEEDS_FIXTURES();
    TDbConnection connection;
    connection.SetDatabase(Fixture(kEncrypted[1]).string());
    connection.SetPassword("password");
    connection.Open();
    try {
        // Any change to an encrypted database is refused with EDbReadOnly.
        connection.ApplyChanges({"CREATE TABLE T (A INTEGER)"});
        ADD_FAILURE() << "changed an encrypted database";
    } catch (const EDbReadOnly& error) {
        EXPECT_NE(std::string(error.what()).find("is encrypted, so it is opened read-only"),
                  std::string::npos)
            << error.what();
    }
    // The refusal must leave the connection open.
    EXPECT_TRUE(connection.Connected());
}

TEST(EncryptedAccess, CommandLineExitsWithTheLogonErrorAndWritesNothing) {
    TABULEX_NEEDS_FIXTURES();
    test::TTempDir dir;
    // A session file with CRLF lines that unloads Table1 to t.csv; the runs below use the
    // temporary folder as their working folder.
    test::WriteBytes(dir / "t.uld", "[Unload]\r\nConvertType=TableToSelectFile\r\nSourceType="
                                    "Table\r\nDestType=Csv\r\nSourceTable=Table1\r\nDestFile=t.csv"
                                    "\r\nDestDelimiter=,\r\n");
    const std::string db = Fixture(kEncrypted[1]).string();
    const std::pair<const char*, const char*> cases[] = {
        {"password=secret-guess", "is not correct."},
        {"username=x", "is protected by a password"},
    };
    for (const auto& [argument, expected] : cases) {
        SCOPED_TRACE(argument);
        const auto result = test::RunTabulex(
            {"session=t.uld", "database=" + db, argument, "logfile=run.log"}, dir.Path());
        // Exit code 2 is what a logon failure must give, both with a wrong password and with a
        // user name but no password.
        EXPECT_EQ(result.ExitCode, 2) << result.Stderr;
        const std::string log = ReadBytes(dir / "run.log");
        EXPECT_NE(log.find("Can not via cmd login database " + db + ". "), std::string::npos)
            << log;
        EXPECT_NE(log.find(expected), std::string::npos) << log;
        // The guessed password must never appear in the log.
        EXPECT_EQ(log.find("secret-guess"), std::string::npos) << log;
        // A failed logon must not create the output file.
        EXPECT_FALSE(std::filesystem::exists(dir / "t.csv"));
    }
    const auto ok = test::RunTabulex(
        {"session=t.uld", "database=" + db, "password=password", "logfile=ok.log"}, dir.Path());
    EXPECT_EQ(ok.ExitCode, 0) << ok.Stderr;
    // With the right password, the same session writes all three rows.
    EXPECT_EQ(ReadBytes(dir / "t.csv"), "1,One\r\n2,Two\r\n3,Three\r\n");
}

} // namespace
} // namespace tabulex
