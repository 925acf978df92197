#pragma once

#include <string>

namespace kadrel::test {

// The folder of the running test program, with a trailing backslash: the DLL
// and the tools are built beside it.
std::wstring programFolder();

// A name no other test program running at the same time uses:
// "kadrel-e2e-<process id>-<tag>".
std::wstring uniqueName(const std::wstring& tag);

} // namespace kadrel::test
