#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {

// A JSON object's text on one line, its members in the order they are
// added: {"name":"x","port":null}. Names are UTF-16 and may hold a lone
// surrogate, which a JSON text carries as \ud800 (inJsonQuotes()) and which
// a JSON library whose strings are UTF-8 (nlohmann's) cannot hold.
class JsonObject {
public:
    JsonObject& text(std::string_view key, std::wstring_view value);
    JsonObject& number(std::string_view key, std::int64_t value);
    JsonObject& boolean(std::string_view key, bool value);
    JsonObject& null(std::string_view key);
    JsonObject& object(std::string_view key, const JsonObject& value);

    std::string str() const;

private:
    JsonObject& member(std::string_view key, const std::string& valueText);

    std::string members_;
};

// [object,object,...] on one line.
std::string jsonArray(const std::vector<JsonObject>& objects);

} // namespace kadrel::tools
