#include "source/DBObjectFactory.h"

#include "platform/Strings.h"
#include "source/DBDictionary.h"
#include "source/DBLogon.h"
#include "source/SqlExecutor.h"

#include <stdexcept>

namespace tabulex {

namespace {
TDBObjectFactory* gSource = nullptr;
} // namespace

TDBObjectFactory::~TDBObjectFactory() = default;

TDBObjectFactory& TDBObjectFactory::Source() {
    if (!gSource)
        throw std::logic_error("No source database has been set up");
    return *gSource;
}

bool TDBObjectFactory::HasSource() {
    return gSource != nullptr;
}

void TDBObjectFactory::SetSource(TDBObjectFactory* factory) {
    gSource = factory;
}

std::string TDBObjectFactory::NormalizeDBType(const std::string& type) {
    if (ContainsText(type, "postgres"))
        return "Postgres";
    if (ContainsText(type, "sql server"))
        return "MsSql";
    if (ContainsText(type, "mysql"))
        return "Mysql";
    if (ContainsText(type, "sqlite"))
        return "Sqlite";
    if (ContainsText(type, "dbf"))
        return "DBF";
    return type;
}

} // namespace tabulex
