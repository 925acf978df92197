#include "tools/cli/CommandTable.h"

#include "tools/cli/AddPrinterCommand.h"
#include "tools/cli/DiagnoseCommand.h"
#include "tools/cli/HelpCommand.h"
#include "tools/cli/PrintersCommand.h"
#include "tools/cli/StatusCommand.h"
#include "tools/cli/UploadCommand.h"
#include "tools/cli/VersionCommand.h"
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <numeric>

namespace kadrel::tools {
namespace {

// The table. A new command is its own header and source (its options, its
// help and its run function, as StatusCommand's), its row here with the
// include of its header above, and its source in tools/CMakeLists.txt:
// nothing else. Its usage, its help page, `help NAME`, `NAME --help` and the
// misspellings matched against it all follow from the row.
constexpr const Command* rows[] = {
    &statusCommand,     &uploadCommand, &diagnoseCommand, &printersCommand,
    &addPrinterCommand, &helpCommand,   &versionCommand,
};

// The edits that turn one text into the other, a swap of two neighbours
// counting as one.
std::size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    std::iota(d[0].begin(), d[0].end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

} // namespace

const std::vector<const Command*>& commandTable() {
    static const std::vector<const Command*> table(std::begin(rows), std::end(rows));
    return table;
}

const Command* findCommand(std::string_view name) noexcept {
    for (const Command* command : rows) {
        if (!command->isToolOption() && command->name == name) {
            return command;
        }
    }
    return nullptr;
}

std::vector<std::string_view> commandNames() {
    std::vector<std::string_view> names;
    for (const Command* command : rows) {
        if (!command->isToolOption()) {
            names.push_back(command->name);
        }
    }
    return names;
}

std::string_view nearestCommand(std::string_view typed) {
    constexpr std::size_t furthest = 2;
    std::string_view nearest;
    std::size_t best = furthest + 1;
    for (const std::string_view command : commandNames()) {
        const std::size_t edits = distance(typed, command);
        // A text of a letter or two is near every short name.
        if (edits < best && edits < typed.size()) {
            nearest = command;
            best = edits;
        }
    }
    return nearest;
}

std::string unknownCommand(const std::string& typed) {
    std::string text = "unknown command " + inQuotes(fromWtf8(typed));
    const std::string_view nearest = nearestCommand(typed);
    if (!nearest.empty()) {
        return text + ": did you mean \"" + std::string(nearest) + "\"?";
    }
    const std::vector<std::string_view> commands = commandNames();
    text += "; the commands are ";
    for (std::size_t i = 0; i < commands.size(); ++i) {
        text += (i == 0                     ? ""
                 : i + 1 == commands.size() ? " and "
                                            : ", ") +
                std::string(commands[i]);
    }
    return text;
}

} // namespace kadrel::tools
