#pragma once

#include "app/App.h"

#include <functional>
#include <memory>

namespace tabulex {

class TDBConvertObjectFactory;
class TDBObjectFactory;
class TDumpwellSessionObjectFactory;

//! Tabulex: exports one Access database (the source) to files. It owns the session factory
//! and the source database's objects, and publishes them for the rest of the program.
class TTabulex : public TApp {
public:
    TTabulex();
    ~TTabulex() override;

    std::string_view ClassName() const override { return "TTabulex"; }
    std::string SystemInfo() const override;

    std::string SourceDBType = "Access";
    //! The windows, run when the program is given no parameters, over the source database
    //! the start-up made; gives the exit code. Without them the usage is printed.
    std::function<int(TDBObjectFactory& database)> Windows;

protected:
    void Initialize() override;
    int RunCommandLine() override;
    int RunGui() override;

private:
    void InitDatabases();

    std::unique_ptr<TDumpwellSessionObjectFactory> FSessionFactory;
    std::unique_ptr<TDBObjectFactory> FSourceDBFactory;
    std::unique_ptr<TDBConvertObjectFactory> FSourceConvertFactory;
};

} // namespace tabulex
