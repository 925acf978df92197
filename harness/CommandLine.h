#pragma once

#include <string>
#include <vector>

namespace kadrel::test {

// `argument` quoted so that CommandLineToArgvW and the C runtime give it
// back unchanged.
std::wstring commandLineArgument(const std::wstring& argument);

// A command line for CreateProcessW: `program` and `arguments`, each quoted.
std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

} // namespace kadrel::test
