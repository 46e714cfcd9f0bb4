#pragma once

// A throwaway MariaDB server for the tests: made in a temporary folder on first use,
// listening on a Unix socket in that folder only (no network), stopped and removed when the
// tests end.

#include "e2e/E2eSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace tabulex::test::e2e {

class TE2eMariaDb {
public:
    //! The one server of the process, started on first use.
    static TE2eMariaDb& Instance() {
        static TE2eMariaDb server;
        return server;
    }

    //! Why there is no server: empty when it runs. Missing binaries give a skip reason.
    const std::string& Missing() const { return FMissing; }
    const std::string& Failure() const { return FFailure; }
    bool Running() const { return FRunning; }

    //! Runs the client with the given arguments against the database "tabulex", as root over
    //! the socket, in ANSI mode (double quotes quote names) and UTC.
    std::pair<int, std::string> Client(const std::string& arguments) const {
        return Shell("mariadb --no-defaults -S " + Sh(FDir + "/sock") +
                     " -u root --default-character-set=utf8mb4 --batch "
                     "--init-command=" +
                     Sh("SET SESSION sql_mode='ANSI_QUOTES,STRICT_ALL_TABLES'"
                        ", time_zone='+00:00'") +
                     " tabulex " + arguments);
    }

    void Stop() {
        if (FRunning)
            Shell("mariadb-admin --no-defaults -S " + Sh(FDir + "/sock") + " -u root shutdown");
        FRunning = false;
        if (!FDir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(FDir, ec);
            FDir.clear();
        }
    }

    ~TE2eMariaDb() { Stop(); }

private:
    TE2eMariaDb() { Start(); }

    //! Runs a server command as the owner of the data: "mysql" when the tests run as root
    //! (the server refuses root unless told), else the current user.
    std::pair<int, std::string> AsOwner(const std::string& command) const {
        return Shell(::geteuid() == 0 ? "runuser -u mysql -- " + command : command);
    }

    void Start() {
        for (const char* binary : {"/usr/sbin/mariadbd", "/usr/bin/mariadb-install-db",
                                   "/usr/bin/mariadb", "/usr/bin/mariadb-admin"})
            if (!std::filesystem::exists(binary)) {
                FMissing = std::string("the MariaDB server (") + binary + ") is not installed";
                return;
            }
        char pattern[] = "/tmp/tabulex-mariadb.XXXXXX";
        if (!::mkdtemp(pattern)) {
            FFailure = "cannot make a temporary folder";
            return;
        }
        FDir = pattern;
        if (::geteuid() == 0)
            Shell("chown mysql:mysql " + Sh(FDir));
        auto [initStatus, initOutput] =
            AsOwner("mariadb-install-db --no-defaults --datadir=" + Sh(FDir + "/data") +
                    " --auth-root-authentication-method=normal --skip-test-db "
                    "--skip-name-resolve");
        if (initStatus != 0) {
            FFailure = "mariadb-install-db failed: " + initOutput;
            return;
        }
        // The server stays in the background; the socket appears when it accepts clients.
        AsOwner("/usr/sbin/mariadbd --no-defaults --datadir=" + Sh(FDir + "/data") +
                " --socket=" + Sh(FDir + "/sock") + " --pid-file=" + Sh(FDir + "/pid") +
                " --log-error=" + Sh(FDir + "/server.log") +
                " --skip-networking --innodb-buffer-pool-size=16M "
                "--innodb-flush-log-at-trx-commit=0 --character-set-server=utf8mb4 "
                "--collation-server=utf8mb4_bin --default-time-zone=+00:00 >/dev/null 2>&1 &");
        for (int attempt = 0; attempt < 600; ++attempt) {
            if (Shell("mariadb-admin --no-defaults -S " + Sh(FDir + "/sock") + " -u root ping")
                    .first == 0) {
                FRunning = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!FRunning) {
            FFailure = "mariadbd did not start: " + ReadBytes(FDir + "/server.log");
            return;
        }
        auto [status, output] = Shell(
            "mariadb --no-defaults -S " + Sh(FDir + "/sock") +
            " -u root -e 'CREATE DATABASE tabulex CHARACTER SET utf8mb4 COLLATE utf8mb4_bin'");
        if (status != 0)
            FFailure = "cannot make the database: " + output;
    }

    std::string FDir;
    bool FRunning = false;
    std::string FMissing;
    std::string FFailure;
};

//! Stops the server, if a test started it, when the test program ends.
class TE2eMariaDbEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (FStarted())
            TE2eMariaDb::Instance().Stop();
    }
    //! Set by the first user of the server.
    static bool& FStarted() {
        static bool started = false;
        return started;
    }
};

//! The running server; skips the test when the binaries are missing, fails it when the
//! server does not start.
#define E2E_REQUIRE_MARIADB(server)                                                                \
    ::tabulex::test::e2e::TE2eMariaDbEnvironment::FStarted() = true;                               \
    auto& server = ::tabulex::test::e2e::TE2eMariaDb::Instance();                                  \
    if (!server.Missing().empty())                                                                 \
        GTEST_SKIP() << "MariaDB checks skipped: " << server.Missing();                            \
    ASSERT_TRUE(server.Running()) << server.Failure();                                             \
    ASSERT_TRUE(server.Failure().empty()) << server.Failure()

} // namespace tabulex::test::e2e
