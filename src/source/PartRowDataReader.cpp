#include "source/PartRowDataReader.h"

#include <algorithm>
#include <limits>

namespace tabulex {

int TPartRowDataReader::RecordCount() const {
    // An inner count that is unknown must not shrink the window: the rows are counted as
    // they come, and the window size still bounds them.
    long long innerCount = Inner()->RecordCountUnknown()
                               ? std::numeric_limits<int>::max()
                               : static_cast<long long>(Inner()->RecordCount());
    long long count = std::min<long long>(innerCount + 1 - FFirstIndex, FWindowSize);
    return static_cast<int>(std::max<long long>(count, 0));
}

} // namespace tabulex
