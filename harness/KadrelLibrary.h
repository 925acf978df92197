#pragma once

#include "kadrel.h"

#include <string>

namespace kadrel::test {

// kadrel.dll from the test program's folder, loaded as an application that
// binds at run time would, with its four exported functions.
struct KadrelLibrary {
    decltype(&::GetVornPrinterStatusW) getVornPrinterStatusW;
    decltype(&::GetVornPrinterStatusA) getVornPrinterStatusA;
    decltype(&::SetUploadFileW) setUploadFileW;
    decltype(&::SetUploadFileA) setUploadFileA;
};

// The path of kadrel.dll beside the test program.
std::wstring kadrelPath();

// The four functions of a loaded kadrel.dll. Throws std::runtime_error when
// one of them is missing.
KadrelLibrary functionsOf(HMODULE module);

// Loaded on first use and kept until the process ends: a test that fails
// may leave a call blocked inside the library on a detached thread, so the
// DLL is never unloaded under it. Throws std::runtime_error when the DLL or
// one of its functions is missing.
const KadrelLibrary& kadrelLibrary();

} // namespace kadrel::test
