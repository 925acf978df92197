#include "tools/service/ErrorText.h"

#include "tools/common/Utf8.h"

#include <memory>

namespace kadrel::tools {
namespace {

std::runtime_error cannotMakeWith(const std::string& what, const std::wstring& name,
                                  const std::string& reason) {
    return std::runtime_error("cannot make the " + what + " \"" + utf8(name) + "\": " + reason);
}

} // namespace

std::string errorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const std::unique_ptr<wchar_t, decltype(&::LocalFree)> owner(text, &::LocalFree);
    std::string meaning = length == 0 ? "no text known" : utf8(std::wstring_view(text, length));
    // The system's texts end in a full stop and a line break.
    while (!meaning.empty() && (meaning.back() == '\n' || meaning.back() == '\r' ||
                                meaning.back() == ' ' || meaning.back() == '.')) {
        meaning.pop_back();
    }
    return "error " + std::to_string(error) + " (" + meaning + ")";
}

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
