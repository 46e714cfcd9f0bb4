#include "source/DBConvertObjectFactory.h"

#include "dialect/Dialects.h"
#include "format/DateFormatParser.h"
#include "source/UniDBReader.h"

#include <stdexcept>

namespace tabulex {

namespace {
TDBConvertObjectFactory* gSource = nullptr;
} // namespace

TDBConvertObjectFactory& TDBConvertObjectFactory::Source() {
    if (!gSource)
        throw std::logic_error("No source database has been set up");
    return *gSource;
}

bool TDBConvertObjectFactory::HasSource() {
    return gSource != nullptr;
}

void TDBConvertObjectFactory::SetSource(TDBConvertObjectFactory* factory) {
    gSource = factory;
}

void TDBConvertObjectFactory::SetReadBuffer(int rows) {
    FReadBuffer = rows < 1 || rows > 65535 ? 50 : rows;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateDataReader() const {
    auto reader = std::make_unique<TUniDBReader>();
    reader->SetConnection(FConnection);
    reader->SetFetchRows(FReadBuffer);
    return reader;
}

std::unique_ptr<TDateFormatParser>
TDBConvertObjectFactory::CreateDateFormatParser(const std::string& dbType) {
    return NewDateFormatParser(dbType);
}

} // namespace tabulex
