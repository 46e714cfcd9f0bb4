/*
 * Tests for the batch-file helpers. LogFileFor and BatchFileFor derive names from a session file,
 * and ShownLogonText and MaskPassword hide passwords. TBatchOptions and TLogonBatchOptions
 * validate their values and write a /bin/sh script that execs the program with session= and
 * logfile= arguments. The script tests run the generated script against a small argument-printing
 * script and compare its output, so quoting is checked end to end. The logon tests check that the
 * password reaches the session file but not the script. The last test compares a scripted run with
 * a direct RunTabulex run on an Access fixture.
 */
#include "schedule/BatchFile.h"

#include "e2e/CliSupport.h"
#include "platform/IniFile.h"
#include "source/DBLogonOption.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tabulex::test {
namespace {

namespace fs = std::filesystem;

//! A stand-in for the program: prints each argument between brackets.
fs::path WriteArgumentPrinter(const fs::path& folder) {
    // The folder may not exist yet, because each hostile-name case builds a new one under the temp
    // dir.
    fs::create_directories(folder);
    const fs::path program = folder / "print-args";
    // Each argument is printed as [arg] with no separator, so "[session=...][logfile=...]" shows
    // how many arguments arrived and where each one ends; an argument the shell split or merged
    // would show up as different brackets.
    WriteBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    // owner_all sets the mode to 0700 and drops every other bit, so the generated script can exec
    // it.
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once; the value
// predicts the mode a newly written file gets.
unsigned Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Only the permission bits are kept, with the file-type bits of st_mode masked off; if stat fails,
// the zeroed struct yields 0.
unsigned Mode(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
}

// Only the last extension is replaced, including an upper-case one; a ".uld" inside a folder name
// and a blank in the name are kept.
TEST(BatchFileNames, LogAndScriptNamesReplaceTheSessionFilesExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/data/a.uld", "/data/a"},
        {"/data/x.uld.d/a.uld", "/data/x.uld.d/a"},
        {"/data/my orders.ULQ", "/data/my orders"},
    };
    for (const auto& [session, stem] : cases) {
        EXPECT_EQ(LogFileFor(session), std::string(stem) + ".log");
        EXPECT_EQ(BatchFileFor(session), std::string(stem) + ".sh");
    }
}

// The shown text is identical for every password, including empty ones and ones whose quotes try
// to close the value early, so neither length nor content leaks into it.
TEST(BatchFileLogonText, ThePasswordIsShownAsSixAsterisksWhateverItHolds) {
    TAccessDBLogonOption logon;
    logon.Username = "admin";
    logon.Database = "/data/a b.mdb";
    // The last password tries to smuggle in an extra access_unicode key after the closing quote.
    for (const char* password : {"", "secret", "with blank", "quo\"te", "x\" access_unicode=\""}) {
        logon.Password = password;
        const std::string shown = ShownLogonText(logon);
        EXPECT_EQ(shown, " access_username=\"admin\" access_password=\"******\" "
                         "access_database=\"/data/a b.mdb\" access_unicode=\"False\"");
        // The command-line text carries the real value, so the mask must never appear there.
        EXPECT_EQ(LogonCommandLineText(logon).find("******"), std::string::npos);
    }
}

// Only the quoted value after password= is replaced, with or without the access_ prefix; text
// without a password key comes back unchanged, and an unterminated quote is masked to the end.
TEST(BatchFileLogonText, MaskingKeepsTheRestOfTheString) {
    const std::pair<const char*, const char*> cases[] = {
        {R"( access_password="a b" access_database="x")",
         R"( access_password="******" access_database="x")"},
        {R"(password="")", R"(password="******")"},
        {R"( access_username="u" access_database="x")",
         R"( access_username="u" access_database="x")"},
        {R"(password="open)", R"(password="******")"},
    };
    for (const auto& [text, masked] : cases)
        EXPECT_EQ(MaskPassword(text), masked) << text;
}

// Each name becomes both a folder and the session file's stem, so the program, session, log and
// script paths all carry the same characters, and the script must quote them so the printer
// receives them byte for byte.
TEST(BatchFileScript, HostilePathsReachTheProgramAsTheyAre) {
    const char* names[] = {"plain",     "with blank", "it's",      "\"double\"", "$HOME",
                           "`id`",      "$(id)",      "new\nline", "semi;colon", "back\\slash",
                           "star*?[a]", "-dash",      "%percent",  "tab\there",  "'; rm -rf x; '"};
    TTempDir dir;
    for (const char* name : names) {
        const fs::path folder = dir / name;
        const fs::path program = WriteArgumentPrinter(folder / "bin");
        TBatchOptions options;
        options.SessionFile = (folder / (std::string(name) + ".uld")).string();
        options.LogFile = LogFileFor(options.SessionFile);
        options.BatchFile = BatchFileFor(options.SessionFile);
        options.ProgramPath = program.string();
        // The session file is written first so that it exists when Validate checks it.
        WriteBytes(options.SessionFile, "[Unload]\r\n");
        ASSERT_TRUE(options.Validate()) << options.ErrorText;
        options.WriteBatchFile();
        const std::string script = ReadBytes(options.BatchFile);
        // The script must begin with the shebang line followed by exec, so the shell is replaced
        // by the program.
        EXPECT_EQ(script.rfind("#!/bin/sh\nexec ", 0), 0u) << script;
        // The expected mode is 0755 minus the umask bits: umask 022 gives 0755, and umask 077
        // gives 0700.
        EXPECT_EQ(Mode(options.BatchFile), 0755u & ~Umask()) << name;
        // The script's own path holds the hostile name, so it is quoted before it goes to the
        // shell.
        const TCommandResult run = RunCommand(ShellQuote(options.BatchFile));
        EXPECT_EQ(run.Status, 0) << name;
        EXPECT_EQ(run.Output,
                  "[session=" + options.SessionFile + "][logfile=" + options.LogFile + "]")
            << "script: " << script;
    }
}

// A ProgramPath without a slash is written bare, so sh finds it through PATH, which this run sets
// to the printer's folder plus the system folders.
TEST(BatchFileScript, ABareProgramNameIsFoundOnThePath) {
    TTempDir dir;
    WriteArgumentPrinter(dir / "bin");
    TBatchOptions options;
    options.SessionFile = (dir / "a.uld").string();
    options.LogFile = (dir / "a.log").string();
    options.BatchFile = (dir / "a.sh").string();
    options.ProgramPath = "print-args";
    WriteBytes(options.SessionFile, "[Unload]\r\n");
    options.WriteBatchFile();
    const TCommandResult run = RunCommand("PATH=" + ShellQuote((dir / "bin").string()) +
                                          ":/usr/bin:/bin " + ShellQuote(options.BatchFile));
    EXPECT_EQ(run.Output, "[session=" + options.SessionFile + "][logfile=" + options.LogFile + "]");
}

// Nothing is written here: ScriptText resolves relative names against the current directory and
// reduces "logs/../a.log" to "a.log".
TEST(BatchFileScript, RelativeNamesAreWrittenAsFullPaths) {
    TBatchOptions options;
    options.SessionFile = "a.uld";
    options.LogFile = "logs/../a.log";
    options.ProgramPath = "/opt/tabulex/tabulex";
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(options.ScriptText(), "#!/bin/sh\nexec '/opt/tabulex/tabulex'  session='" + cwd +
                                        "/a.uld' logfile='" + cwd + "/a.log'\n");
}

// Checks run in this order: database empty, database file missing, session empty, log empty, batch
// empty, session file missing; the final case, with every value valid, yields an empty ErrorText.
TEST(BatchFileValidation, EachMissingValueIsNamedInTurn) {
    TTempDir dir;
    const std::string database = (dir / "db.mdb").string();
    const std::string session = (dir / "s.uld").string();
    WriteBytes(database, "x");
    WriteBytes(session, "[Unload]\r\n");
    struct TCase {
        std::string Database, Session, Log, Batch, Error;
    } cases[] = {
        {"", session, "l", "b", "Please choose Access file."},
        {database + "x", session, "l", "b", "File " + database + "x not exists."},
        {database, "", "l", "b", "Please enter sessoin file name."},
        {database, session, "", "b", "Please enter log file name."},
        {database, session, "l", "", "Please enter batch file name."},
        {database, session + "x", "l", "b", "File " + session + "x not exists."},
        {database, session, "l", "b", ""},
    };
    for (const TCase& c : cases) {
        TAccessDBLogonOption logon;
        logon.Database = c.Database;
        TLogonBatchOptions options;
        options.SourceLogon = &logon;
        options.SessionFile = c.Session;
        options.LogFile = c.Log;
        options.BatchFile = c.Batch;
        // In every case Validate returns true exactly when ErrorText is empty.
        EXPECT_EQ(options.Validate(), c.Error.empty());
        EXPECT_EQ(options.ErrorText, c.Error);
    }
}

TEST(LogonBatchFile, TheLogonGoesEncipheredIntoAPrivateSessionFileAndNotIntoTheScript) {
    TTempDir dir;
    TAccessDBLogonOption logon;
    logon.Database = (dir / "db.mdb").string();
    logon.Username = "admin";
    // The password holds a single quote and a dollar sign, both of which shell quoting would have
    // to handle if the password reached the script.
    logon.Password = "Top'Secret$1";
    TLogonBatchOptions options;
    options.SourceLogon = &logon;
    options.SessionFile = (dir / "s.uld").string();
    options.LogFile = LogFileFor(options.SessionFile);
    options.BatchFile = BatchFileFor(options.SessionFile);
    options.ProgramPath = "/usr/bin/tabulex";
    WriteBytes(options.SessionFile, "[Unload]\r\nConvertType=TableToSelectFile\r\n");
    // The session file starts at 0644 so the test can see WriteBatchFile tighten it to 0600 while
    // keeping its existing keys.
    fs::permissions(options.SessionFile, fs::perms(0644));
    options.WriteBatchFile();

    const std::string session = ReadBytes(options.SessionFile);
    // The plain password is absent, yet loading the SourceDB section gives it back, so the stored
    // form can be reversed.
    EXPECT_EQ(session.find("Top'Secret"), std::string::npos);
    EXPECT_NE(session.find("ConvertType=TableToSelectFile"), std::string::npos);
    EXPECT_EQ(Mode(options.SessionFile), 0600u);
    TAccessDBLogonOption read;
    read.LoadFromIni(TIniFile(options.SessionFile), "SourceDB");
    EXPECT_EQ(read.Password, logon.Password);
    EXPECT_EQ(read.Database, logon.Database);
    const std::string script = ReadBytes(options.BatchFile);
    EXPECT_EQ(script.find("Secret"), std::string::npos);
    // No access_ key appears in the script at all, so the logon reaches the program only through
    // the session file.
    EXPECT_EQ(script.find("access_"), std::string::npos);
}

TEST(LogonBatchFile, TheScriptGivesTheSameOutputAsTheCommandLine) {
    const fs::path database = Fixture("V2003/test.mdb");
    if (!fs::exists(database))
        GTEST_SKIP() << "the Access fixtures are not there: " << database;
    TTempDir dir;
    // The work folder's name holds a quote, a blank and a dollar sign, which both the script and
    // the session's DestFile must survive.
    const fs::path work = dir / "it's a $dir";
    fs::create_directories(work);
    // The session files differ only in their output name, so both runs convert the same table to
    // CSV the same way.
    auto sessionFor = [&](const std::string& output) {
        const fs::path session = work / (output + ".uld");
        WriteBytes(session, "[Unload]\r\nConvertType=TableToSelectFile\r\nSourceType=Table\r\n"
                            "DestType=Csv\r\nSourceTable=Table1\r\nDestFile=" +
                                (work / (output + ".csv")).string() +
                                "\r\nEncoding=UTF-8\r\nDestHeader=-1\r\n");
        return session.string();
    };
    TAccessDBLogonOption logon;
    logon.Database = database.string();
    TLogonBatchOptions options;
    options.SourceLogon = &logon;
    options.SessionFile = sessionFor("by script");
    options.LogFile = LogFileFor(options.SessionFile);
    options.BatchFile = BatchFileFor(options.SessionFile);
    options.ProgramPath = TABULEX_BINARY;
    ASSERT_TRUE(options.Validate()) << options.ErrorText;
    options.WriteBatchFile();
    // Running from / shows the script does not depend on the current directory, and unsetting
    // DISPLAY and WAYLAND_DISPLAY leaves the run no display; 2>&1 puts error text into Output for
    // the failure message.
    const TCommandResult script = RunCommand("cd / && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                             ShellQuote(options.BatchFile) + " 2>&1");
    EXPECT_EQ(script.Status, 0) << script.Output;

    const std::string direct = sessionFor("by hand");
    // The direct run passes the database on its command line instead of reading it from the
    // session file.
    const TCliResult run = RunTabulex({"session=" + direct, "database=" + database.string(),
                                       "logfile=" + (work / "by hand.log").string()},
                                      work);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    const std::string csv = ReadBytes(work / "by hand.csv");
    EXPECT_NE(csv.find("abcdefg"), std::string::npos);
    // Both CSV files must be byte-identical.
    EXPECT_EQ(ReadBytes(work / "by script.csv"), csv);
    EXPECT_NE(ReadBytes(options.LogFile).find("Total Convert Records: 2"), std::string::npos);
}

} // namespace
} // namespace tabulex::test
