// kadrel.dll pins itself when a process first loads it, before the host has
// called it or started a thread, so that no FreeLibrary can unload it. This
// program must be the only one in its process to load the DLL, and must
// start no thread before it does, so it has a test program of its own.
#include "harness/KadrelLibrary.h"
#include "harness/Poison.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace kadrel::test {
namespace {

// A pin, not a counted reference: a reference of the DLL's own would go with
// one FreeLibrary more than the host's loads.
TEST(Pin, TheFirstLoadPinsTheDllSoThatNoFreeLibraryUnloadsIt) {
    ASSERT_EQ(::GetModuleHandleW(L"kadrel.dll"), nullptr) << "loaded before the test";
    const HMODULE module = ::LoadLibraryW(kadrelPath().c_str());
    ASSERT_NE(module, nullptr) << "LoadLibraryW failed, error " << ::GetLastError();

    EXPECT_TRUE(::FreeLibrary(module)) << ::GetLastError();
    EXPECT_EQ(::GetModuleHandleW(L"kadrel.dll"), module) << "the host's FreeLibrary unloaded it";
    // One more than the host took, as a host that counts wrongly makes.
    ::FreeLibrary(module);
    EXPECT_EQ(::GetModuleHandleW(L"kadrel.dll"), module) << "an extra FreeLibrary unloaded it";

    // Still whole: its functions answer.
    ::SetLastError(lastErrorPoison);
    EXPECT_FALSE(functionsOf(module).setUploadFileW(nullptr, nullptr, nullptr));
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

} // namespace
} // namespace kadrel::test
