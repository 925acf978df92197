/*
 * Walks a port name from front to back, one segment at a time, stopping at the first that is only
 * dots.
 */
#include "client/PortName.h"

namespace com::VornDelvarine::client {

bool leavesPipeNamespace(std::wstring_view portName) noexcept {
    while (!portName.empty()) {
        const std::size_t end = portName.find_first_of(L"\\/");
        std::wstring_view segment = portName.substr(0, end);
        // The last segment needs its own case: npos + 1 wraps to 0, which would restart the scan
        // forever.
        portName = end == std::wstring_view::npos ? std::wstring_view() : portName.substr(end + 1);

        const std::size_t lastKept = segment.find_last_not_of(L' ');
        segment = lastKept == std::wstring_view::npos ? std::wstring_view()
                                                      : segment.substr(0, lastKept + 1);
        if (!segment.empty() && segment.find_first_not_of(L'.') == std::wstring_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace com::VornDelvarine::client
