#pragma once

#include <string_view>

namespace tabulex {

namespace detail {

//! The compiler's own spelling of this function, which names T: "... [with T = ns::TName]"
//! (GCC) or "... [T = ns::TName]" (Clang).
template <class T>
constexpr std::string_view SignatureNaming() {
    return __PRETTY_FUNCTION__;
}

constexpr std::string_view UnqualifiedName(std::string_view signature) {
    signature = signature.substr(signature.find("T = ") + 4);
    signature = signature.substr(0, signature.find_first_of(";]"));
    return signature.substr(
        signature.rfind("::") == std::string_view::npos ? 0 : signature.rfind("::") + 2);
}

} // namespace detail

//! The name of a class without its namespaces, as written in the code ("TTxtExportOptions"),
//! known while compiling.
template <class T>
constexpr std::string_view ClassNameOf() {
    constexpr std::string_view name = detail::UnqualifiedName(detail::SignatureNaming<T>());
    return name;
}

//! Gives a class a ClassName() that is its own name, so that no class spells it by hand:
//! class TCsvThing : public TNamed<TCsvThing, TThing>.
template <class TDerived, class TBase>
class TNamed : public TBase {
public:
    using TBase::TBase;
    std::string_view ClassName() const override { return ClassNameOf<TDerived>(); }
};

} // namespace tabulex
