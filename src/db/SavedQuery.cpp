#include "db/SavedQuery.h"

#include <stdexcept>

namespace tabulex {

// Placeholder until the rebuild lands.
std::string BuildSavedQuerySql(const std::vector<TQueryDefRow>&) {
    throw std::runtime_error("Saved queries are not supported yet");
}

} // namespace tabulex
