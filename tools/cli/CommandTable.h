#pragma once

#include "tools/cli/Command.h"

#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {

// Every way of calling kadrel-cli, one row each, in the order its help lists
// them: the commands, then the options of the whole tool (--version). The
// parser, the help pages and the list of commands that a misspelling is
// matched against all come from it.
const std::vector<const Command*>& commandTable();

// The command of that name; null for any other text, a tool option's name
// among them.
const Command* findCommand(std::string_view name) noexcept;

// The commands' names, in the table's order.
std::vector<std::string_view> commandNames();

// The command whose name `typed` most likely misspells: one no more than two
// letters away (a letter left out, added, changed or two swapped). Empty
// when none is that near.
std::string_view nearestCommand(std::string_view typed);

// What to say of a command that does not exist, typed as the bytes of
// wtf8(): `unknown command "stat": did you mean "status"?`, or the commands
// there are when none is near.
std::string unknownCommand(const std::string& typed);

} // namespace kadrel::tools
