#pragma once

#include "platform/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tabulex {

//! Creates objects from their qualified class names ("U" + N + ".T" + N for a short name N),
//! so that type names in session files and settings decide which classes are built.
class TClassRegistry {
public:
    using TConstructor = std::function<std::unique_ptr<TObject>()>;

    static TClassRegistry& Instance();

    //! "UConvertSession.TConvertSession" for "ConvertSession".
    static std::string QualifiedName(std::string_view shortName);

    void Register(std::string_view shortName, TConstructor constructor);
    template <class T>
    void Register(std::string_view shortName) {
        Register(shortName, [] { return std::make_unique<T>(); });
    }
    bool IsRegistered(std::string_view qualifiedName) const;

    //! A new object of the class; an unknown name is logged and raised.
    std::unique_ptr<TObject> CreateByName(std::string_view qualifiedName) const;

    //! CreateByName, checked to be a T; otherwise the cast error names both classes.
    template <class T>
    std::unique_ptr<T> CreateAs(std::string_view qualifiedName,
                                std::string_view promisedName) const {
        return CastTo<T>(CreateByName(qualifiedName), promisedName);
    }

private:
    std::map<std::string, TConstructor, std::less<>> FClasses;
};

//! "Cast Error: " + general + " to " + promised + ", Real type: " + actual.
[[noreturn]] void RaiseCastError(std::string_view general, std::string_view promised,
                                 std::string_view actual);

//! Hands over object as a T, or raises the cast error.
template <class T>
std::unique_ptr<T> CastTo(std::unique_ptr<TObject> object, std::string_view promisedName) {
    if (auto* typed = dynamic_cast<T*>(object.get())) {
        object.release();
        return std::unique_ptr<T>(typed);
    }
    RaiseCastError("TObject", promisedName, object ? object->ClassName() : "nil");
}

} // namespace tabulex
