#include "tools/cli/ErrorMeaning.h"

#include "tools/common/SystemText.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace kadrel::tools {
namespace {

struct Meaning {
    DWORD error;
    const char* text;
};

// The README's and the header's tables in words, plus what Wine's pipes give
// beyond them. 123 is the library's refusal of a port name, before any pipe
// or semaphore call, for either call.
constexpr const char* refusedPortName = "port name would leave the pipe namespace: refused";

constexpr Meaning uploadMeanings[] = {
    {ERROR_SUCCESS, "finished: the service answered \"finish\""},
    {1, "the service answered something else"},
    {ERROR_FILE_NOT_FOUND,
     "no service: no upload pipe for the port within 1000 ms of the call's start"},
    {ERROR_ACCESS_DENIED, "failed inside the library: memory ran out"},
    {ERROR_NOT_READY, "the service answered with no bytes"},
    {ERROR_INVALID_PARAMETER, "invalid parameter: no port name"},
    {ERROR_BROKEN_PIPE, "the pipe was still broken 60000 ms after the call's start"},
    {ERROR_BAD_PIPE, "the pipe was still bad 60000 ms after the call's start"},
    {ERROR_INVALID_NAME, refusedPortName},
    {ERROR_PIPE_NOT_CONNECTED, "the service closed the pipe without answering"},
    {ERROR_MORE_DATA, "the service answered more than 260 bytes"},
};

constexpr Meaning statusMeanings[] = {
    {ERROR_SUCCESS, "status read"},
    {ERROR_FILE_NOT_FOUND, "no service: no status pipe for the printer's port within 1000 ms"},
    {ERROR_ACCESS_DENIED, "the printer is unknown, cannot be opened with full access or has no "
                          "port name, or memory ran out"},
    {ERROR_NOT_READY, "the service's reply was not usable: shorter than 192 bytes, all zero, or "
                      "a data length above 64"},
    {ERROR_INVALID_PARAMETER, "invalid parameter: no printer name or no record"},
    {ERROR_INVALID_NAME, refusedPortName},
    // What a service that disconnects without replying gives: 109 on
    // Windows, 233 under Wine.
    {ERROR_BROKEN_PIPE, "the service closed the pipe without answering"},
    {ERROR_PIPE_NOT_CONNECTED, "the service closed the pipe without answering"},
    {ERROR_MORE_DATA, "the service's reply was longer than 192 bytes"},
};

} // namespace

std::string errorMeaning(Operation operation, DWORD error) {
    const auto find = [error](const auto& table) -> const char* {
        const auto found = std::find_if(std::begin(table), std::end(table),
                                        [error](const Meaning& m) { return m.error == error; });
        return found == std::end(table) ? nullptr : found->text;
    };
    const char* text = operation == Operation::upload ? find(uploadMeanings) : find(statusMeanings);
    return text != nullptr ? text : systemText(error);
}

std::string describeOutcome(Operation operation, const Outcome& outcome) {
    return std::string(operation == Operation::upload ? "SetUploadFileW"
                                                      : "GetVornPrinterStatusW") +
           ": result " + std::to_string(outcome.result) + ", last error " +
           std::to_string(outcome.error) + ": " + errorMeaning(operation, outcome.error);
}

} // namespace kadrel::tools
