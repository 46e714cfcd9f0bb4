#include "writer/DataWriter.h"

namespace tabulex {

std::string TDataWriter::Describe() const {
    return "DataWriter class " + std::string(ClassName()) + "\r\n Desc: " + Description();
}

} // namespace tabulex
