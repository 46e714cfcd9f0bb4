#include "source/DBObjectFactory.h"

#include "source/DBDictionary.h"
#include "source/DBLogon.h"
#include "source/UniDBDictionary.h"
#include "source/UniSqlExecutor.h"

#include <stdexcept>

namespace tabulex {

namespace {
TDBObjectFactory* gSource = nullptr;
} // namespace

TDBObjectFactory::TDBObjectFactory(const std::string& dbType)
    : FDBType(dbType), FLogon(std::make_unique<TDBLogon>()),
      FDictionary(std::make_unique<TAccessDBDictionary>(FLogon->Connection())) {
    auto executor = std::make_unique<TUniSqlExecutor>();
    executor->SetConnection(&FLogon->Connection());
    FSqlExecutor = std::move(executor);
}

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

} // namespace tabulex
