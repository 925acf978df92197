#pragma once

#include <windows.h>
#include <winspool.h>

#include <string>

namespace kadrel::tools {

// Owns one spooler printer handle, closed with ClosePrinter; null is none.
class PrinterHandle {
public:
    explicit PrinterHandle(HANDLE handle) noexcept : handle_(handle) {}
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    ~PrinterHandle() {
        if (handle_ != nullptr) {
            ::ClosePrinter(handle_);
        }
    }

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    // The printer opened with OpenPrinterW and these defaults; none when the
    // spooler refuses (GetLastError tells why).
    static PrinterHandle open(const std::wstring& name, PRINTER_DEFAULTSW defaults) noexcept {
        HANDLE handle = nullptr;
        if (!::OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &handle, &defaults)) {
            handle = nullptr;
        }
        return PrinterHandle(handle);
    }

private:
    HANDLE handle_;
};

} // namespace kadrel::tools
