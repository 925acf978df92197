#pragma once

#include <windows.h>

#include <string>

namespace kadrel::tools {

// The system's text for an error code, without its closing full stop and
// line break; "no text known" when the system has none.
std::string systemText(DWORD error);

// "error N (the system's text for N)", for the tools' messages.
std::string errorText(DWORD error);

} // namespace kadrel::tools
