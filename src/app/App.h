#pragma once

#include "platform/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TMemoryLogAppender;

//! The single application object: it decides the run mode from the arguments, keeps the
//! debug trace and hands over to the command line or the main window.
class TApp : public TObject {
public:
    TApp();
    ~TApp() override;
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    std::string_view ClassName() const override { return "TApp"; }
    //! The application object; "TApp not create." when none exists.
    static TApp& Instance();

    //! Runs the mode the arguments ask for and gives the process exit code.
    int Run(const std::vector<std::string>& arguments);
    bool IsCommandLine() const { return !FArguments.empty(); }
    virtual std::string SystemInfo() const;

    bool GuiMode = false;
    std::string ExeBaseName = "tabulex";

protected:
    //! Makes the factories and the database objects; failures end the start-up.
    virtual void Initialize() {}
    //! Runs the command line; gives the exit code.
    virtual int RunCommandLine() { return 0; }
    virtual int RunGui() { return 0; }

    const std::vector<std::string>& Arguments() const { return FArguments; }

private:
    std::vector<std::string> FArguments;
    std::unique_ptr<TMemoryLogAppender> FDebugTrace;
};

} // namespace tabulex
