#include "tools/cli/ErrorMeaning.h"

#include "protocol/ServiceProtocol.h"
#include "tools/common/SystemText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

namespace protocol = com::VornDelvarine::protocol;

struct Meaning {
    DWORD error;
    std::string text;
};

std::string ms(DWORD milliseconds) {
    return std::to_string(milliseconds) + " ms";
}

std::string bytes(std::size_t count) {
    return std::to_string(count) + " bytes";
}

// The README's and the header's tables in words, plus what Wine's pipes give
// beyond them. 123 is the library's refusal of a port name, before any pipe
// or semaphore call, for either call. The limits and sizes are the
// library's own.
constexpr const char* refusedPortName = "port name would leave the pipe namespace: refused";

const std::vector<Meaning>& uploadMeanings() {
    static const std::vector<Meaning> meanings = {
        {ERROR_SUCCESS,
         std::string("finished: the service answered \"") + protocol::finishReply + "\""},
        {protocol::otherAnswerLastError, "the service answered something else"},
        {ERROR_FILE_NOT_FOUND, "no service: no upload pipe for the port within " +
                                   ms(protocol::noPipeLimitMs) + " of the call's start"},
        {ERROR_ACCESS_DENIED, "failed inside the library: memory ran out"},
        {ERROR_NOT_READY, "the service answered with no bytes"},
        {ERROR_INVALID_PARAMETER,
         "invalid parameter: no port name, or the service's upload pipe is in byte mode, not "
         "message mode, a fault of the service (kadrel-cli passes a port name)"},
        {ERROR_BROKEN_PIPE, "the pipe was still broken " + ms(protocol::brokenPipeLimitMs) +
                                " after the call's start"},
        {ERROR_BAD_PIPE,
         "the pipe was still bad " + ms(protocol::brokenPipeLimitMs) + " after the call's start"},
        {ERROR_INVALID_NAME, refusedPortName},
        {ERROR_PIPE_NOT_CONNECTED, "the service closed the pipe without answering"},
        {ERROR_MORE_DATA, "the service answered more than " + bytes(protocol::uploadReplyCapacity)},
    };
    return meanings;
}

const std::vector<Meaning>& statusMeanings() {
    static const std::vector<Meaning> meanings = {
        {ERROR_SUCCESS, "status read"},
        {ERROR_FILE_NOT_FOUND,
         "no service: no status pipe for the printer's port within " + ms(protocol::noPipeLimitMs)},
        {ERROR_ACCESS_DENIED,
         "the printer is unknown or cannot be opened with full access, the printer's level-2 "
         "information could not be read, it has no port name, or memory ran out (kadrel-cli "
         "diagnose PRINTER says which)"},
        {ERROR_NOT_READY,
         "the service's reply was not usable: shorter than " + bytes(protocol::statusReplySize) +
             ", all zero, or a data length above " + std::to_string(protocol::dataCapacity)},
        {ERROR_INVALID_PARAMETER,
         "invalid parameter: no printer name or no record, or the service's status pipe is in "
         "byte mode, not message mode, a fault of the service (kadrel-cli passes both)"},
        {ERROR_INVALID_NAME, refusedPortName},
        // What a service that disconnects without replying gives: 109 on
        // Windows, 233 under Wine.
        {ERROR_BROKEN_PIPE, "the service closed the pipe without answering"},
        {ERROR_PIPE_NOT_CONNECTED, "the service closed the pipe without answering"},
        {ERROR_MORE_DATA,
         "the service's reply was longer than " + bytes(protocol::statusReplySize)},
    };
    return meanings;
}

} // namespace

std::string errorMeaning(Operation operation, DWORD error) {
    const std::vector<Meaning>& table =
        operation == Operation::upload ? uploadMeanings() : statusMeanings();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [error](const Meaning& m) { return m.error == error; });
    return found != table.end() ? found->text : systemText(error);
}

std::string describeOutcome(Operation operation, const protocol::CallOutcome& outcome) {
    return std::string(operation == Operation::upload ? "SetUploadFileW"
                                                      : "GetVornPrinterStatusW") +
           ": result " + std::to_string(outcome.result) + ", last error " +
           std::to_string(outcome.lastError) + ": " + errorMeaning(operation, outcome.lastError);
}

} // namespace kadrel::tools
