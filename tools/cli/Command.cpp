#include "tools/cli/Command.h"

#include "tools/common/Utf8.h"

#include <algorithm>
#include <stdexcept>

namespace kadrel::tools {

std::vector<OptionList> formsOf(const Command& command) {
    std::vector<OptionList> forms;
    const Option* start = command.options.begin();
    for (const Option* option = start; option != command.options.end(); ++option) {
        if (option->shown == Option::Shown::alternative && option != start) {
            forms.emplace_back(start, static_cast<std::size_t>(option - start));
            start = option;
        }
    }
    forms.emplace_back(start, static_cast<std::size_t>(command.options.end() - start));
    return forms;
}

std::string label(const Option& option) {
    std::string text(option.name);
    if (!option.valueName.empty()) {
        text += " " + std::string(option.valueName);
    }
    return text;
}

std::string synopsis(OptionList form) {
    std::string text;
    for (const Option* option = form.begin(); option != form.end(); ++option) {
        if (option->shown == Option::Shown::within) {
            continue; // shown with the option it needs
        }
        std::string shown = label(*option);
        for (const Option* inner = option + 1;
             inner != form.end() && inner->shown == Option::Shown::within; ++inner) {
            shown.append(" [").append(label(*inner)).append("]");
        }
        if (option->shown == Option::Shown::optional) {
            shown.insert(0, 1, '[').push_back(']');
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += shown;
    }
    return text;
}

void Given::add(std::string_view name, Value value) {
    values_.emplace_back(name, std::move(value));
}

const Given::Value* Given::find(std::string_view name) const {
    const bool known = std::any_of(command_->options.begin(), command_->options.end(),
                                   [name](const Option& option) { return option.name == name; });
    if (!known) {
        throw std::logic_error("kadrel-cli " + std::string(command_->name) + " has no " +
                               std::string(name));
    }
    for (const auto& [given, value] : values_) {
        if (given == name) {
            return &value;
        }
    }
    return nullptr;
}

bool Given::has(std::string_view name) const {
    return find(name) != nullptr;
}

std::wstring Given::text(std::string_view name) const {
    const Value* value = find(name);
    if (value == nullptr) {
        throw std::logic_error("kadrel-cli " + std::string(command_->name) + ": " +
                               std::string(name) + " was not given");
    }
    return fromWtf8(value->text);
}

std::optional<std::wstring> Given::optionalText(std::string_view name) const {
    const Value* value = find(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return fromWtf8(value->text);
}

std::optional<double> Given::seconds(std::string_view name) const {
    const Value* value = find(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return value->seconds;
}

std::optional<std::uint32_t> Given::count(std::string_view name) const {
    const Value* value = find(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return value->count;
}

} // namespace kadrel::tools
