#pragma once

#include "app/ConvertSessionObjectFactory.h"

namespace tabulex {

//! The session factory of database-to-file sessions: the four session files and the classes
//! of their sources (tables, queries, table sets) and file destinations.
class TDumpwellSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    TDumpwellSessionObjectFactory() { Initialize(); }
    std::string_view ClassName() const override { return "TDumpwellSessionObjectFactory"; }

protected:
    void RegisterSessionTypes() override;
    void RegisterFileSettings() override;
    void RegisterClasses() override;
};

} // namespace tabulex
