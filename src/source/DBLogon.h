#pragma once

#include "platform/Object.h"

namespace tabulex {

//! The one connection to the Access database and what is needed to open it.
class TDBLogon : public TObject {
public:
    std::string_view ClassName() const override { return "TDBLogon"; }
};

} // namespace tabulex
