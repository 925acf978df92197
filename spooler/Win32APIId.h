#pragma once

// Many enumerators share their name with a Windows macro (OpenPrinter,
// CreateFile, RegOpenKeyEx, SHGetFolderPath, CM_Locate_DevNode, ...), which
// turns them into their W form. Every header that defines one of them is
// included here, before the enumeration, so that the rewriting is the same in
// every file and the enumerators can be written by their plain names
// everywhere.
#include <windows.h>

#include <cfgmgr32.h>
#include <shlobj.h>
#include <winreg.h>
#include <winspool.h>
#include <winsvc.h>

#include <cstddef>
#include <cstdint>

namespace com::VornDelvarine::win32api {

// The Windows functions, and the size queries of our own, that a
// Win32APIException can name. Numbered from 0; the numbers are fixed.
enum class Win32APIId : std::int32_t {
    WaitForSingleObject,
    WaitForMultipleObjects,
    CreateEvent,
    OpenEvent,
    SetEvent,
    PulseEvent,
    ResetEvent,
    CreateMutex,
    OpenMutex,
    ReleaseMutex,
    _beginthread,
    _beginthreadex,
    ResumeThread,
    OpenPrinter,
    StartDocPrinter,
    StartPagePrinter,
    EndPagePrinter,
    EndDocPrinter,
    WritePrinter,
    GetPrinterDataEx,
    GetPrinterDataExSize,
    ClosePrinter,
    DeletePrinter,
    GetPrinter,
    GetPrinterInfoSize,
    SetPrinter,
    GetJob,
    GetJobInfoSize,
    SetJob,
    SetPort,
    EnumPrinters,
    RegOpenKeyEx,
    RegCreateKeyEx,
    RegQueryInfoKey,
    RegEnumKeyEx,
    RegEnumValue,
    RegQueryValueEx,
    RegSetValueEx,
    RegDeleteValue,
    RegCloseKey,
    RegDeleteKey,
    SHGetFolderPath,
    StartServiceCtrlDispatcher,
    RegisterServiceCtrlHandler,
    SetServiceStatus,
    ReadDirectoryChanges,
    FindFirstChangeNotification,
    FindNextChangeNotification,
    FindCloseChangeNotification,
    CreateFile,
    WriteFile,
    ReadFile,
    GetOverlappedResult,
    CancelIO,
    DirectIOControl,
    CloseHandle,
    CreateSemaphore,
    OpenSemaphore,
    ReleaseSemaphore,
    InitializeSecurityDescriptor,
    SetSecurityDescriptorDacl,
    RegisterClass,
    RegisterClassStrict,
    UnregisterClass,
    CreateWindowEx,
    SetWindowLongPtr,
    GetMessage,
    OpenProcess,
    OpenThread,
    CreateFileMapping,
    MapViewOfFile,
    OpenFileMapping,
    BuildCommDCB,
    SetCommState,
    GetCommState,
    SetCommTimeouts,
    GetCommTimeouts,
    GetCommModemStatus,
    EscapeCommFunction,
    CM_Locate_DevNode,
    CM_Get_Parent,
    CM_Open_DevNode_Key,
    ExpandEnvironmentStrings,
};

inline constexpr std::size_t win32APIIdCount = 83;
static_assert(static_cast<std::size_t>(Win32APIId::ExpandEnvironmentStrings) + 1 ==
              win32APIIdCount);

// The name of each Win32APIId, indexed by its number, without a
// character-set suffix.
extern const wchar_t* const Win32APINames[win32APIIdCount];

} // namespace com::VornDelvarine::win32api
