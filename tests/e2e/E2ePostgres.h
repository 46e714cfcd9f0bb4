#pragma once

// A throwaway PostgreSQL server for the tests: made in a temporary folder on first use,
// listening on a Unix socket in that folder only, stopped and removed when the tests end.

#include "e2e/E2eSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace tabulex::test::e2e {

class TE2ePostgres {
public:
    //! The one server of the process, started on first use.
    static TE2ePostgres& Instance() {
        static TE2ePostgres server;
        return server;
    }

    //! Why there is no server: empty when it runs. Missing binaries give a skip reason.
    const std::string& Missing() const { return FMissing; }
    const std::string& Failure() const { return FFailure; }
    bool Running() const { return FRunning; }

    //! Runs psql with the given arguments against the server's "postgres" database.
    std::pair<int, std::string> Psql(const std::string& arguments) const {
        return Shell(Environment() + Sh(FBin + "/psql") + " -X -q -v ON_ERROR_STOP=1 " + arguments +
                     " </dev/null");
    }

    void Stop() {
        if (FRunning)
            AsOwner(Sh(FBin + "/pg_ctl") + " -D " + Sh(FDir + "/data") + " -m fast -w stop");
        FRunning = false;
        if (!FDir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(FDir, ec);
            FDir.clear();
        }
    }

    ~TE2ePostgres() { Stop(); }

private:
    TE2ePostgres() { Start(); }

    //! The newest Debian PostgreSQL bin folder, or empty.
    static std::string FindBin() {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(entry.path() / "bin" / "initdb") &&
                std::filesystem::exists(entry.path() / "bin" / "pg_ctl") &&
                std::filesystem::exists(entry.path() / "bin" / "psql"))
                found.push_back((entry.path() / "bin").string());
        std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            return std::atoi(std::filesystem::path(a).parent_path().filename().c_str()) <
                   std::atoi(std::filesystem::path(b).parent_path().filename().c_str());
        });
        return found.empty() ? std::string() : found.back();
    }

    //! Runs a server command as the owner of the data: "postgres" when the tests run as root
    //! (the server refuses root), else the current user.
    std::pair<int, std::string> AsOwner(const std::string& command) const {
        return Shell(::geteuid() == 0 ? "runuser -u postgres -- " + command : command);
    }

    std::string Environment() const {
        return "env PGHOST=" + Sh(FDir) + " PGPORT=" + std::to_string(FPort) +
               " PGUSER=postgres PGDATABASE=postgres PGTZ=UTC PGCLIENTENCODING=UTF8 "
               "PGOPTIONS='-c client_min_messages=warning' ";
    }

    void Start() {
        FBin = FindBin();
        if (FBin.empty()) {
            FMissing = "the PostgreSQL server binaries (initdb, pg_ctl, psql under "
                       "/usr/lib/postgresql/<version>/bin) are not installed";
            return;
        }
        char pattern[] = "/tmp/tabulex-pg.XXXXXX";
        if (!::mkdtemp(pattern)) {
            FFailure = "cannot make a temporary folder";
            return;
        }
        FDir = pattern;
        FPort = 54300 + static_cast<int>(::getpid() % 600);
        if (::geteuid() == 0)
            Shell("chown postgres:postgres " + Sh(FDir));
        auto [initStatus, initOutput] =
            AsOwner(Sh(FBin + "/initdb") + " -D " + Sh(FDir + "/data") +
                    " -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync");
        if (initStatus != 0) {
            FFailure = "initdb failed: " + initOutput;
            return;
        }
        auto [status, output] =
            AsOwner(Sh(FBin + "/pg_ctl") + " -D " + Sh(FDir + "/data") + " -l " +
                    Sh(FDir + "/server.log") + " -w -t 60 -o " +
                    Sh("-k " + FDir + " -p " + std::to_string(FPort) +
                       " -c listen_addresses='' -c fsync=off -c full_page_writes=off "
                       "-c shared_buffers=16MB -c max_connections=10 -c TimeZone=UTC") +
                    " start");
        if (status != 0) {
            FFailure = "pg_ctl start failed: " + output + ReadBytes(FDir + "/server.log");
            return;
        }
        FRunning = true;
    }

    std::string FBin;
    std::string FDir;
    int FPort = 0;
    bool FRunning = false;
    std::string FMissing;
    std::string FFailure;
};

//! Stops the server, if a test started it, when the test program ends.
class TE2ePostgresEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (FStarted())
            TE2ePostgres::Instance().Stop();
    }
    //! Set by the first user of the server.
    static bool& FStarted() {
        static bool started = false;
        return started;
    }
};

//! The running server; skips the test when the binaries are missing, fails it when the
//! server does not start.
#define E2E_REQUIRE_POSTGRES(server)                                                               \
    ::tabulex::test::e2e::TE2ePostgresEnvironment::FStarted() = true;                              \
    auto& server = ::tabulex::test::e2e::TE2ePostgres::Instance();                                 \
    if (!server.Missing().empty())                                                                 \
        GTEST_SKIP() << "PostgreSQL checks skipped: " << server.Missing();                         \
    ASSERT_TRUE(server.Running()) << server.Failure()

} // namespace tabulex::test::e2e
