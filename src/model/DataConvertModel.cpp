#include "model/DataConvertModel.h"

namespace tabulex {

std::string TDataConvertModel::Describe() const {
    return "DataConvertModel class " + std::string(ClassName());
}

} // namespace tabulex
