// Compiled into every GoogleTest program that links the harness: GoogleTest's
// per-thread stack of SCOPED_TRACE entries is made on the main thread before
// the first test. GoogleTest makes that stack, and the registry entry that
// finds it, on a thread's first SCOPED_TRACE and keeps them until the thread
// ends; a test that counts the heap's live blocks around a SCOPED_TRACE would
// otherwise see them as its own when it runs alone (with a filter), and pass
// only after an earlier test had traced.
#include <gtest/gtest.h>

namespace kadrel::test {
namespace {

class FirstTraceEntry : public ::testing::Environment {
public:
    void SetUp() override { SCOPED_TRACE("the trace stack made before the first test"); }
};

// Before main: GoogleTest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const firstTraceEntry =
    ::testing::AddGlobalTestEnvironment(new FirstTraceEntry);

} // namespace
} // namespace kadrel::test
