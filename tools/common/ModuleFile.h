#pragma once

#include <windows.h>

#include <string>

namespace kadrel::tools {

// The full path of a loaded module's file (null: the program's own), however
// long; empty, with the thread's last-error value set, when it cannot be read.
std::wstring moduleFile(HMODULE module);

} // namespace kadrel::tools
