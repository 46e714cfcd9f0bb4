#include "platform/ClassName.h"

#include "source/MemoryDataReader.h"
#include "source/PartRowDataReader.h"
#include "source/TableSourceOptions.h"

#include <gtest/gtest.h>
#include <memory>

namespace tabulex {
namespace {

struct TPlain {};
template <class T>
struct TWrapped {};

} // namespace

// Known while compiling: without namespaces, as written.
static_assert(ClassNameOf<TPlain>() == "TPlain");
static_assert(ClassNameOf<TTableSourceOptions>() == "TTableSourceOptions");
static_assert(ClassNameOf<TWrapped<int>>() == "TWrapped<int>");

namespace {

TEST(ClassName, AnObjectSeenThroughItsBaseNamesItsOwnClass) {
    TMemoryDataReader memory({"A"}, {});
    TPartRowDataReader window(&memory, 0, 1);
    const TDataReader& base = window;
    EXPECT_EQ(memory.ClassName(), "TMemoryDataReader");
    // Its base names itself through the same helper; the subclass's own name wins.
    EXPECT_EQ(base.ClassName(), "TPartRowDataReader");
    EXPECT_EQ(ClassNameOf<TFilterDataReader>(), "TFilterDataReader");
}

} // namespace
} // namespace tabulex
