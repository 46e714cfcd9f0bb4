#include "source/DataReader.h"

namespace tabulex {

std::string TDataReader::PositionText() const {
    return " Row " + std::to_string(RecordIndex());
}

std::string TDataReader::Describe() const {
    return "DataReader class " + std::string(ClassName()) + "\r\n Desc: " + SourceDescription();
}

} // namespace tabulex
