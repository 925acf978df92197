// kadrel-cli: calls the kadrel library from the command line, as any
// application would, and shows what it answered.
#include "kadrel.h"

#include "tools/cli/ErrorMeaning.h"
#include "tools/common/PrinterRegistration.h"
#include "tools/common/Utf8.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace kadrel::tools {
namespace {

constexpr char usage[] = R"(usage:
  kadrel-cli upload PORT FILE PARAMETER   asks the service on PORT to upload FILE
  kadrel-cli status PRINTER               reads the status of a spooler printer
  kadrel-cli add-printer NAME PORT        registers a printer on PORT (Wine
                                          PostScript driver); idempotent
exit code: 0 when the upload finished or the status was read, 1 otherwise,
2 for a wrong command line.
)";

void printOutcome(const char* function, Operation operation, BOOL result, DWORD error) {
    std::printf("%s: result %d, last error %lu: %s\n", function, result, error,
                errorMeaning(operation, error).c_str());
}

int upload(const wchar_t* port, const wchar_t* file, const wchar_t* parameter) {
    std::printf("upload port \"%s\" file \"%s\" parameter \"%s\"\n", utf8(port).c_str(),
                utf8(file).c_str(), utf8(parameter).c_str());
    ::SetLastError(0xDEADBEEF);
    const BOOL result = SetUploadFileW(port, file, parameter);
    const DWORD error = ::GetLastError();
    printOutcome("SetUploadFileW", Operation::upload, result, error);
    return result && error == ERROR_SUCCESS ? 0 : 1;
}

void printRecord(const PrinterStatusRecord& record) {
    const DWORD values[] = {record.value0,  record.value1,  record.value2,  record.value3,
                            record.value4,  record.value5,  record.value6,  record.value7,
                            record.value8,  record.value9,  record.value10, record.value11,
                            record.value12, record.value13, record.value14, record.value15,
                            record.value16};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        std::printf("  value%-2zu     %10lu  0x%08lx\n", i, values[i], values[i]);
    }
    std::printf("  byte0       %10u  0x%02x\n", record.byte0, record.byte0);
    std::printf("  byte1       %10u  0x%02x\n", record.byte1, record.byte1);
    std::printf("  dataLength  %10lu\n", record.dataLength);
    std::printf("  data       ");
    const DWORD shown =
        record.dataLength < sizeof(record.data) ? record.dataLength : DWORD{sizeof(record.data)};
    for (DWORD i = 0; i < shown; ++i) {
        std::printf(" %02x", record.data[i]);
    }
    std::printf("\n");
}

int status(const wchar_t* printer) {
    std::printf("status of printer \"%s\"\n", utf8(printer).c_str());
    PrinterStatusRecord record{};
    ::SetLastError(0xDEADBEEF);
    const BOOL result = GetVornPrinterStatusW(printer, &record);
    const DWORD error = ::GetLastError();
    printOutcome("GetVornPrinterStatusW", Operation::status, result, error);
    if (result) {
        printRecord(record);
    }
    return result ? 0 : 1;
}

int addPrinter(const wchar_t* name, const wchar_t* port) {
    try {
        const Registration done = registerPrinter(name, port);
        std::printf("printer \"%s\" on port \"%s\": %s\n", utf8(name).c_str(), utf8(port).c_str(),
                    done == Registration::added            ? "added"
                    : done == Registration::alreadyPresent ? "already present"
                                                           : "registered again on this port");
        return 0;
    } catch (const std::system_error& failure) {
        std::printf("cannot register printer \"%s\": %s failed, error %d\n", utf8(name).c_str(),
                    failure.what(), failure.code().value());
        return 1;
    }
}

} // namespace
} // namespace kadrel::tools

int wmain(int argc, wchar_t** argv) {
    using namespace kadrel::tools;
    const std::wstring_view command = argc > 1 ? argv[1] : L"";
    if (command == L"upload" && argc == 5) {
        return upload(argv[2], argv[3], argv[4]);
    }
    if (command == L"status" && argc == 3) {
        return status(argv[2]);
    }
    if (command == L"add-printer" && argc == 4) {
        return addPrinter(argv[2], argv[3]);
    }
    std::fputs(usage, command == L"--help" ? stdout : stderr);
    return command == L"--help" ? 0 : 2;
}
