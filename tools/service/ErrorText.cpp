#include "tools/service/ErrorText.h"

#include "tools/common/Quoted.h"
#include "tools/common/SystemText.h"
#include "tools/common/Utf8.h"

namespace kadrel::tools {
namespace {

std::runtime_error cannotMakeWith(const std::string& what, const std::wstring& name,
                                  const std::string& reason) {
    return std::runtime_error("cannot make the " + what + " " + inQuotes(name) + ": " + reason);
}

} // namespace

std::string kernelObjectErrorText(DWORD error) {
    return errorText(error) +
           (error == ERROR_INVALID_HANDLE ? ": the name belongs to an object of another kind" : "");
}

std::runtime_error cannotMake(const std::string& what, const std::wstring& name, DWORD error,
                              const std::string& why) {
    return cannotMakeWith(what, name, errorText(error) + (why.empty() ? "" : ": " + why));
}

std::runtime_error cannotMakeKernelObject(const std::string& what, const std::wstring& name,
                                          DWORD error) {
    return cannotMakeWith(what, name, kernelObjectErrorText(error));
}

} // namespace kadrel::tools
