#pragma once

#include <windows.h>

#include <string>

namespace kadrel::test {

// Port names as callers and printer configurations may give them: those
// that would take a pipe name out of the pipe namespace are refused, every
// other one goes through unchanged.
struct PortNameCase {
    std::wstring port;
    bool refused;
};

inline const PortNameCase portNameCases[] = {
    {L".", true},
    {L"..", true},
    {L"...", true},
    {L".. ", true},
    {L"x\\..\\victim", true},
    {L"x/../victim", true},
    {L"x\\..\\..\\..\\C:\\file", true},
    {L"..\\victim", true},
    {L"USB001\\.", true},
    {L"USB001\\..  ", true},
    {L"a/./b", true},
    {L"\\\\server\\..", true},
    {L"USB001", false},
    {L"", false},
    {L"\\\\server\\share", false},
    {L"a\\b", false},
    {L"a/b", false},
    {L"a\\\\b\\", false},
    {L"a.b", false},
    {L"..a", false},
    {L"a..", false},
    {L"x\\.a\\b.", false},
    {L". .", false},
    {L" ..", false},
};

} // namespace kadrel::test
