#pragma once

#include <windows.h>

#include <string>

namespace kadrel::tools {

// kadrel.dll as this process loaded it.
struct LibraryVersion {
    std::wstring path;    // the loaded module's file; empty when not found
    std::wstring version; // FileVersion of its version resource; empty when unreadable
    DWORD error;          // why one of them is empty
};

// Found through the module that holds GetVornPrinterStatusW, so that the
// file is the one really loaded, wherever the loader found it.
LibraryVersion loadedLibraryVersion();

} // namespace kadrel::tools
