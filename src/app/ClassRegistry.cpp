#include "app/ClassRegistry.h"

#include "log/Log.h"

#include <stdexcept>

namespace tabulex {

TClassRegistry& TClassRegistry::Instance() {
    static TClassRegistry registry;
    return registry;
}

std::string TClassRegistry::QualifiedName(std::string_view shortName) {
    std::string name(shortName);
    return "U" + name + ".T" + name;
}

void TClassRegistry::Register(std::string_view shortName, TConstructor constructor) {
    FClasses[QualifiedName(shortName)] = std::move(constructor);
}

bool TClassRegistry::IsRegistered(std::string_view qualifiedName) const {
    return FClasses.find(qualifiedName) != FClasses.end();
}

std::unique_ptr<TObject> TClassRegistry::CreateByName(std::string_view qualifiedName) const {
    auto it = FClasses.find(qualifiedName);
    if (it == FClasses.end()) {
        std::string message = "Can not find class type: " + std::string(qualifiedName);
        TLog::GetLogger().Error(message);
        throw std::runtime_error(message);
    }
    return it->second();
}

void RaiseCastError(std::string_view general, std::string_view promised, std::string_view actual) {
    throw std::runtime_error("Cast Error: " + std::string(general) + " to " +
                             std::string(promised) + ", Real type: " + std::string(actual));
}

} // namespace tabulex
