#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kadrel::tools {

// A wide text that an upload request points to in the caller's memory.
struct ClientText {
    enum class Kind { none, text, refused } kind;
    std::wstring text;
};

// At most this many characters are read; a longer text is refused.
// NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): a constant that fits in int
constexpr std::size_t clientTextMaxLength = 32 * 1024;

// Reads the NUL-terminated wide text at `address` in the process that
// `process` (opened with PROCESS_VM_READ, or null if that failed) stands for.
// Address 0 is no text; an address that cannot be read, or a text without a
// NUL within the limit, is refused. Never reads beyond what the caller's
// memory allows, so a bad address cannot harm the service.
ClientText readClientText(HANDLE process, std::uint64_t address);

} // namespace kadrel::tools
