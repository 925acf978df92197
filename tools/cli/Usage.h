#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {

// The client's commands, in the order its help lists them.
const std::vector<std::string_view>& commandNames();

// The whole help page: every command, then the exit codes.
std::string usage();

// The help of one command of commandNames(): its lines of the page, then the
// exit codes.
std::string commandUsage(std::string_view command);

// The command whose name `typed` most likely misspells: one no more than two
// letters away (a letter left out, added, changed or two swapped). Empty
// when none is that near.
std::string_view nearestCommand(std::string_view typed);

} // namespace kadrel::tools
