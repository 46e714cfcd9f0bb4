// Output files are never lost or misreported: special targets, name collisions, full disks,
// endless inputs, file modes, odd names, settings that cannot be written and exit codes.
#include "e2e/CliSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulex::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// Keys for a UTF-8, comma-delimited export of Table1 with a header row; each test appends its own
// DestFile line.
const std::string kCsvKeys = "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
                             "SourceTable=Table1\r\nEncoding=UTF-8\r\nDestDelimiter=,\r\n"
                             "DestHeader=-1\r\n";
// Text that every successful export of Table1 must contain.
const std::string kTable1Rows = "abcdefg";

class SafeOutput : public ::testing::Test {
protected:
    // Unlike the other fixture's helper, this returns the bare path; callers add the session=
    // prefix.
    std::string Session(const std::string& name, const std::string& keys) {
        WriteBytes(Dir / name, "[Unload]\r\n" + keys);
        return (Dir / name).string();
    }
    TCliResult Run(std::vector<std::string> arguments) { return RunTabulex(arguments, Dir.Path()); }
    // The test-tables database path without the database= prefix.
    std::string Database() const { return TestTables().string(); }
    //! The command line of a run, for tests that need a shell around it.
    std::string Command(const std::vector<std::string>& arguments) const {
        std::string command =
            "cd " + ShellQuote(Dir.Path().string()) + " && " + ShellQuote(TABULEX_BINARY);
        for (const std::string& argument : arguments)
            command += " " + ShellQuote(argument);
        return command;
    }
    // Leftover temporary files are found by their .part extension anywhere below Dir; a finished
    // run should leave none.
    std::vector<std::string> TempFilesLeft() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
            if (entry.path().extension() == ".part")
                names.push_back(entry.path().string());
        return names;
    }

    TTempDir Dir;
};

TEST_F(SafeOutput, SpecialTargetsAreWrittenInPlaceAndNeverReplaced) {
    // /dev/stdout through a pipe: the rows reach the reader of the pipe.
    std::string toStdout = Session("out.uld", kCsvKeys + "DestFile=/dev/stdout\r\n");
    // The log goes to p.log so its text can be shown if the piped run fails.
    TCommandResult piped = RunCommand(
        Command({"session=" + toStdout, "database=" + Database(), "logfile=p.log"}) + " | cat");
    EXPECT_EQ(piped.Status, 0) << ReadBytes(Dir / "p.log");
    EXPECT_THAT(piped.Output, HasSubstr(kTable1Rows));

    // A named pipe with a reader, and a symbolic link to /dev/null.
    ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", Dir / "null-link");
    std::string toFifo = Session("fifo.uld", kCsvKeys + "DestFile=fifo\r\n");
    // cat reads the FIFO in a background subshell, so the exporter's open of the FIFO finds a
    // reader and does not block. The sleep gives cat time to finish copying before from-fifo.txt
    // is printed.
    TCommandResult fifo = RunCommand("cd " + ShellQuote(Dir.Path().string()) +
                                     " && (cat fifo > from-fifo.txt &) && " +
                                     Command({"session=" + toFifo, "database=" + Database()}) +
                                     " && sleep 0.2 && cat from-fifo.txt");
    EXPECT_EQ(fifo.Status, 0);
    EXPECT_THAT(fifo.Output, HasSubstr(kTable1Rows));
    std::string toLink = Session("link.uld", kCsvKeys + "DestFile=null-link\r\n");
    EXPECT_EQ(Run({"session=" + toLink, "database=" + Database()}).ExitCode, 0);

    struct stat info {};
    // After the runs, the FIFO is still a FIFO, the link still a link and /dev/null still a
    // character device: none was replaced by a regular file.
    ASSERT_EQ(::stat((Dir / "fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::lstat((Dir / "null-link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    // Special targets get no .bak copy.
    for (const char* name : {"fifo.bak", "null-link.bak"})
        EXPECT_FALSE(std::filesystem::exists(Dir / name)) << name;
    EXPECT_THAT(TempFilesLeft(), ::testing::IsEmpty());
}

TEST_F(SafeOutput, ALinkToARegularFileStaysALink) {
    WriteBytes(Dir / "real.csv", "old");
    // A relative link target, resolved against the link's own directory.
    std::filesystem::create_symlink("real.csv", Dir / "link.csv");
    std::string session = Session("l.uld", kCsvKeys + "DestFile=link.csv\r\n");
    EXPECT_EQ(Run({"session=" + session, "database=" + Database()}).ExitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Dir / "link.csv"));
    EXPECT_THAT(ReadBytes(Dir / "real.csv"), HasSubstr(kTable1Rows));
    // The backup is named after the link's target, not after the link, and holds the target's
    // previous bytes.
    EXPECT_EQ(ReadBytes(Dir / "real.csv.bak"), "old");
}

TEST_F(SafeOutput, DamagedDataAndLongValuePagesFailTheRun) {
    // Table1's rows sit on the page that holds their text; a page of 0xFF bytes there must
    // not export as an empty table.
    std::string bytes = ReadBytes(Database());
    // An 18-byte pattern with embedded NUL bytes; the explicit length keeps the literal from
    // stopping at its first NUL.
    const std::string text = std::string("h\0i\0j\0k\0l\0m\0n\0o\0p\0", 18);
    // The index of the 4096-byte page holding the first match; the assertion requires a page
    // beyond page 0.
    const std::size_t page = bytes.find(text) / 4096;
    ASSERT_GT(page, 0u);
    // Overwrites that whole page with 0xFF bytes in the in-memory image, which is then saved as
    // damaged.mdb.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page * 4096), 4096, '\xFF');
    WriteBytes(Dir / "damaged.mdb", bytes);
    std::string session = Session("d.uld", kCsvKeys + "DestFile=d.csv\r\n");
    TCliResult result =
        Run({"session=" + session, "database=" + (Dir / "damaged.mdb").string(), "logfile=d.log"});
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    // The log names both the damaged page, by the same number computed here, and the table being
    // read.
    EXPECT_THAT(ReadBytes(Dir / "d.log"), HasSubstr("page " + std::to_string(page)));
    EXPECT_THAT(ReadBytes(Dir / "d.log"), HasSubstr("Table1"));
}

// Table1 is selected twice, so its second file is renamed Table1_2.csv instead of replacing the
// file written earlier in the same run, and no .bak is made. The log reports the new name.
TEST_F(SafeOutput, ANameWrittenEarlierInTheRunGetsANumber) {
    std::string session = Session(
        "a.ula", "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                 "DestType=CsvSet\r\nSelectedItems=Table1,Table2,Table1\r\nDestFolder=tables\r\n"
                 "Encoding=UTF-8\r\nDestDelimiter=,\r\nDestHeader=-1\r\n");
    TCliResult result = Run({"session=" + session, "database=" + Database(), "logfile=a.log"});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_THAT(ReadBytes(Dir / "tables/Table1.csv"), HasSubstr(kTable1Rows));
    EXPECT_THAT(ReadBytes(Dir / "tables/Table1_2.csv"), HasSubstr(kTable1Rows));
    EXPECT_FALSE(std::filesystem::exists(Dir / "tables/Table1.csv.bak"));
    EXPECT_THAT(LogLines(Dir / "a.log"), Contains(HasSubstr("goes to \"tables/Table1_2.csv\"")));
}

TEST_F(SafeOutput, AWriteErrorFailsTheItemOnce) {
    // 2^12 rows of a cross join: far more than one buffer of output, into a full device.
    std::string from = "Table1 t0";
    // Builds a FROM list of twelve aliases of Table1, t0 to t11, so the query is a twelve-way
    // cross join.
    for (int i = 1; i < 12; ++i)
        from += ", Table1 t" + std::to_string(i);
    std::string session =
        Session("q.ulq", "ConvertType=QueryToSelectFile\r\nSourceType=Query\r\nDestType=Csv\r\n"
                         "Sql=SELECT t0.* FROM " +
                             from +
                             "\r\nDestFile=/dev/full\r\n"
                             "Encoding=UTF-8\r\n");
    TCliResult result = Run({"session=" + session, "database=" + Database(), "logfile=q.log"});
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    const std::string log = ReadBytes(Dir / "q.log");
    EXPECT_THAT(log, HasSubstr("No space left on device"));
    // The system error text appears, and the generic write error does not. The whole log stays
    // under 4000 bytes, so the failure is reported once and not once per buffer.
    EXPECT_THAT(log, Not(HasSubstr("Write Data Error")));
    EXPECT_LT(log.size(), 4000u) << log;
}

TEST_F(SafeOutput, InputFilesMustBeRegularAndSmall) {
    ASSERT_EQ(::mkfifo((Dir / "pipe").c_str(), 0600), 0);
    // The comma operator first creates an empty huge.txt, then passes its path to resize_file. At
    // 17 MiB it is one MiB above the limit.
    std::filesystem::resize_file((WriteBytes(Dir / "huge.txt", ""), Dir / "huge.txt"),
                                 17u * 1024 * 1024);
    // Each case pairs an input parameter with the log message that refuses it: a device, a FIFO
    // and an oversized file.
    const std::pair<std::string, std::string> cases[] = {
        {"workspace=/dev/zero", "\"/dev/zero\" is not a regular file."},
        {"workspace=pipe", "\"pipe\" is not a regular file."},
        {"workspace=huge.txt", "\"huge.txt\" is larger than 16 MiB."},
        {"sql=/dev/zero", "\"/dev/zero\" is not a regular file."},
        {"sql=pipe", "\"pipe\" is not a regular file."},
        {"session=pipe", "\"pipe\" is not a regular file."},
    };
    for (const auto& [argument, message] : cases) {
        TCliResult result = Run({argument, "database=" + Database(), "logfile=i.log"});
        // An unusable input is a usage error (exit 2), reported in the log file.
        EXPECT_EQ(result.ExitCode, 2) << argument;
        EXPECT_THAT(ReadBytes(Dir / "i.log"), HasSubstr(message)) << argument;
    }
}

TEST_F(SafeOutput, AReplacedFileKeepsItsModeAndOwner) {
    const passwd* nobody = ::getpwnam("nobody");
    WriteBytes(Dir / "private.csv", "old");
    ASSERT_EQ(::chmod((Dir / "private.csv").c_str(), 0600), 0);
    // Changing the owner needs root and a nobody account; otherwise only the mode is checked.
    const bool root = ::geteuid() == 0 && nobody;
    if (root)
        ASSERT_EQ(::chown((Dir / "private.csv").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    std::string session = Session("p.uld", kCsvKeys + "DestFile=private.csv\r\n");
    EXPECT_EQ(Run({"session=" + session, "database=" + Database()}).ExitCode, 0);
    struct stat info {};
    ASSERT_EQ(::stat((Dir / "private.csv").c_str(), &info), 0);
    // The 07777 mask keeps the permission bits together with setuid, setgid and sticky, so any
    // change to them shows.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_THAT(ReadBytes(Dir / "private.csv"), HasSubstr(kTable1Rows));
    if (root) {
        EXPECT_EQ(info.st_uid, nobody->pw_uid);
    }
}

TEST_F(SafeOutput, ANulInTheFileNameIsRefusedAndControlsAreEscaped) {
    // An 18-byte line with a NUL after the x; the explicit length keeps the NUL in the key.
    std::string session = Session("n.uld", kCsvKeys + std::string("DestFile=x\0y.csv\r\n", 18));
    TCliResult result = Run({"session=" + session, "database=" + Database(), "logfile=n.log"});
    EXPECT_EQ(result.ExitCode, 1) << result.Stderr;
    // Nothing is created under the name cut off at the NUL.
    EXPECT_FALSE(std::filesystem::exists(Dir / "x"));
    const std::string log = ReadBytes(Dir / "n.log");
    // The log shows the NUL escaped as \x00 and contains no raw NUL byte.
    EXPECT_THAT(log, HasSubstr("x\\x00y.csv"));
    EXPECT_EQ(log.find('\0'), std::string::npos);
}

TEST_F(SafeOutput, SettingsThatCannotBeWrittenDoNotStopACommandLineRun) {
    std::string session = Session("s.uld", kCsvKeys + "DestFile=s.csv\r\n");
    // Two environments: first, the config and data folders sit below /dev/null, where nothing can
    // be created. Second, those variables are unset and HOME points below /dev/null.
    for (const char* environment :
         {"XDG_CONFIG_HOME=/dev/null/config XDG_DATA_HOME=/dev/null/data",
          "-u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_DOCUMENTS_DIR HOME=/dev/null/home"}) {
        std::filesystem::remove(Dir / "s.csv");
        // env applies the environment to sh -c. 2>&1 merges stderr into the captured output, and
        // the echo appends the run's exit status.
        TCommandResult result =
            RunCommand("env " + std::string(environment) + " sh -c " +
                       ShellQuote(Command({"session=" + session, "database=" + Database()})) +
                       " 2>&1; echo \"exit=$?\"");
        EXPECT_THAT(result.Output, HasSubstr("exit=0")) << environment;
        EXPECT_THAT(ReadBytes(Dir / "s.csv"), HasSubstr(kTable1Rows)) << environment;
    }
}

TEST_F(SafeOutput, TheMoreSpecificExitCodeWins) {
    // A failed logon (2) with a log that cannot be written (3) ends with 2.
    TCliResult result = Run({"session=none.uld", "database=" + (Dir / "missing.mdb").string(),
                             "logfile=/dev/null/x.log"});
    EXPECT_EQ(result.ExitCode, 2) << result.Stderr;
}

} // namespace
} // namespace tabulex::test
