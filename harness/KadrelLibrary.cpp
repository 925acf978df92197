#include "harness/KadrelLibrary.h"

#include "harness/ProgramFolder.h"

#include <stdexcept>
#include <string>

namespace kadrel::test {
namespace {

template <class Function>
Function lookUp(HMODULE module, const char* name) {
    const FARPROC address = ::GetProcAddress(module, name);
    if (address == nullptr) {
        throw std::runtime_error(std::string("kadrel.dll does not export ") + name);
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

KadrelLibrary load() {
    const HMODULE module = ::LoadLibraryW(kadrelPath().c_str());
    if (module == nullptr) {
        throw std::runtime_error("cannot load kadrel.dll, error " +
                                 std::to_string(::GetLastError()));
    }
    return functionsOf(module);
}

} // namespace

std::wstring kadrelPath() {
    return programFolder() + L"kadrel.dll";
}

KadrelLibrary functionsOf(HMODULE module) {
    using L = KadrelLibrary;
    return {lookUp<decltype(L::getVornPrinterStatusW)>(module, "GetVornPrinterStatusW"),
            lookUp<decltype(L::getVornPrinterStatusA)>(module, "GetVornPrinterStatusA"),
            lookUp<decltype(L::setUploadFileW)>(module, "SetUploadFileW"),
            lookUp<decltype(L::setUploadFileA)>(module, "SetUploadFileA")};
}

const KadrelLibrary& kadrelLibrary() {
    static const KadrelLibrary library = load();
    return library;
}

} // namespace kadrel::test
