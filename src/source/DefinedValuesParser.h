#pragma once

#include "platform/Strings.h"

#include <string>

namespace tabulex {

//! The DEFINE lines of a script and the &&name references they give values to:
//! "DEFINE a=5" followed by "select &&a" runs "select 5". The text is the user's own script,
//! substituted before it runs, as a text editor's search and replace would.
class TDefinedValuesParser {
public:
    //! The script to read; not owned.
    explicit TDefinedValuesParser(const std::string& script) : FScript(script) {}

    //! Collects the definitions of every DEFINE line: " =" and "= " become "=", the rest is
    //! split into words as a command line is (blanks separate, double quotes group and go),
    //! and each word name=value defines name.
    void Parse();
    //! The script without its DEFINE lines, with every &&name whose name is defined replaced
    //! by its value; an undefined &&name stays as written.
    std::string Substituted() const;
    const TNameValueList& Definitions() const { return FDefinitions; }

private:
    const std::string& FScript;
    TNameValueList FDefinitions;
};

} // namespace tabulex
