#pragma once

#include <string_view>

namespace tabulex {

//! The root of every class that is created by name or cast between framework types.
class TObject {
public:
    virtual ~TObject() = default;
    virtual std::string_view ClassName() const { return "TObject"; }
};

} // namespace tabulex
