#include "source/FilterDataReader.h"

namespace tabulex {

std::string TFilterDataReader::Describe() const {
    return "FilterDataReader class " + std::string(ClassName()) + "\r\n " + FInner->Describe();
}

} // namespace tabulex
