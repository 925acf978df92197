#pragma once

#include "tools/common/SystemText.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace kadrel::tools {

// The failure to make a named object: a message that names `what` (such as
// "upload pipe") and `name`, with the error, its meaning and, if given,
// `why`: what the error means here.
std::runtime_error cannotMake(const std::string& what, const std::wstring& name, DWORD error,
                              const std::string& why = std::string());

// errorText() for a call on a named kernel object (semaphore, event), which
// fails with ERROR_INVALID_HANDLE when the name belongs to another kind.
std::string kernelObjectErrorText(DWORD error);

// cannotMake() for a named kernel object, in the words of kernelObjectErrorText().
std::runtime_error cannotMakeKernelObject(const std::string& what, const std::wstring& name,
                                          DWORD error);

} // namespace kadrel::tools
