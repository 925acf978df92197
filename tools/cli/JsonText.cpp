#include "tools/cli/JsonText.h"

#include "tools/common/Quoted.h"

namespace kadrel::tools {

JsonObject& JsonObject::member(std::string_view key, const std::string& valueText) {
    if (!members_.empty()) {
        members_ += ',';
    }
    // Keys are the client's own ASCII names.
    members_.append("\"").append(key).append("\":").append(valueText);
    return *this;
}

JsonObject& JsonObject::text(std::string_view key, std::wstring_view value) {
    return member(key, inJsonQuotes(value));
}

JsonObject& JsonObject::number(std::string_view key, std::int64_t value) {
    return member(key, std::to_string(value));
}

JsonObject& JsonObject::boolean(std::string_view key, bool value) {
    return member(key, value ? "true" : "false");
}

JsonObject& JsonObject::null(std::string_view key) {
    return member(key, "null");
}

JsonObject& JsonObject::object(std::string_view key, const JsonObject& value) {
    return member(key, value.str());
}

std::string JsonObject::str() const {
    return "{" + members_ + "}";
}

std::string jsonArray(const std::vector<JsonObject>& objects) {
    std::string text = "[";
    for (const JsonObject& object : objects) {
        text += (text.size() > 1 ? "," : "") + object.str();
    }
    return text + "]";
}

} // namespace kadrel::tools
