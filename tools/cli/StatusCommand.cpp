#include "tools/cli/StatusCommand.h"

#include "kadrel.h"

#include "protocol/ServiceProtocol.h"
#include "tools/cli/ErrorMeaning.h"
#include "tools/common/Numbers.h"
#include "tools/common/ObservedCall.h"
#include "tools/cli/JsonText.h"
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace kadrel::tools {
namespace {

struct StatusArguments {
    std::wstring printer;
    bool json = false;
    // Query every this many seconds and print only what changed.
    std::optional<double> watchSeconds;
    // With watchSeconds: how many queries before the client ends; none
    // runs until it is stopped.
    std::optional<std::uint32_t> count;
};

// One call's outcome and, when its result is 1, the record it filled.
struct StatusQuery {
    com::VornDelvarine::protocol::CallOutcome outcome;
    PrinterStatusRecord record; // all zero unless the result is 1

    // The library writes only the fields and the first dataLength bytes of
    // data, and the record starts zeroed, so its bytes compare whole.
    bool operator==(const StatusQuery& other) const noexcept {
        return outcome == other.outcome && std::memcmp(&record, &other.record, sizeof(record)) == 0;
    }
    bool operator!=(const StatusQuery& other) const noexcept { return !(*this == other); }
};

StatusQuery queryStatus(const std::wstring& printer) {
    StatusQuery query{};
    query.outcome =
        observeCall([&] { return GetVornPrinterStatusW(printer.c_str(), &query.record); });
    return query;
}

namespace protocol = com::VornDelvarine::protocol;

// The record's numbers by name, in the record's order: value0 to value16,
// then byte0, byte1 and dataLength.
struct NamedValue {
    const char* name;
    DWORD value;
};
using NamedValues = std::array<NamedValue, std::size(protocol::statusReplyFields)>;
NamedValues namedValues(const PrinterStatusRecord& record) {
    NamedValues values{};
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const protocol::StatusReplyField& field = protocol::statusReplyFields[i];
        DWORD value = 0;
        // Little-endian: a byte field is the low byte of its value.
        std::memcpy(&value, bytes + field.recordOffset, field.size);
        values[i] = {field.name, value};
    }
    return values;
}

// The valid bytes of data: the library refuses a data length above what
// data holds, and the cap keeps a reading within the record all the same.
std::string dataHex(const PrinterStatusRecord& record) {
    const DWORD length = std::min<DWORD>(record.dataLength, sizeof(record.data));
    std::string hex;
    for (DWORD i = 0; i < length; ++i) {
        hex += hexText(record.data[i], 2);
    }
    return hex;
}

// `text` in a column of `width`, on the left or on the right.
std::string leftInColumn(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}
std::string rightInColumn(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// A row of the record table: the name, the value in decimal and, but for
// dataLength (hexDigits 0), in hex of its field's width.
std::string recordRow(const NamedValue& field, int hexDigits) {
    std::string row =
        "  " + leftInColumn(field.name, 10) + "  " + rightInColumn(std::to_string(field.value), 10);
    if (hexDigits != 0) {
        row += "  0x" + hexText(field.value, hexDigits);
    }
    return row + "\n";
}

std::string recordTable(const PrinterStatusRecord& record) {
    std::string table;
    for (const NamedValue& field : namedValues(record)) {
        const bool byteField =
            field.name == std::string_view("byte0") || field.name == std::string_view("byte1");
        const bool count = field.name == std::string_view("dataLength");
        table += recordRow(field, count ? 0 : byteField ? 2 : 8);
    }
    table += "  data       ";
    const std::string hex = dataHex(record);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        table += " " + hex.substr(i, 2);
    }
    return table + "\n";
}

// One line for a watch: the record's nonzero fields only.
std::string compactRecord(const PrinterStatusRecord& record) {
    std::string text;
    for (const NamedValue& field : namedValues(record)) {
        if (field.value != 0) {
            text += std::string(text.empty() ? "" : " ") + field.name + "=" +
                    std::to_string(field.value);
        }
    }
    if (record.dataLength != 0) {
        text += " data=" + dataHex(record);
    }
    return text.empty() ? "all fields 0" : text;
}

JsonObject toJson(const std::wstring& printer, const StatusQuery& query) {
    JsonObject object;
    object.text("printer", printer)
        .number("result", query.outcome.result)
        .number("lastError", query.outcome.lastError)
        .text("meaning", wide(errorMeaning(Operation::status, query.outcome.lastError)));
    if (query.outcome.result) {
        JsonObject record;
        for (const NamedValue& field : namedValues(query.record)) {
            record.number(field.name, field.value);
        }
        record.text("data", wide(dataHex(query.record)));
        object.object("record", record);
    }
    return object;
}

// One line.
std::string jsonLine(const JsonObject& object) {
    return object.str() + "\n";
}

ExitCode exitCodeOf(const StatusQuery& query) noexcept {
    return query.outcome.result ? ExitCode::success : ExitCode::callFailed;
}

// "2024-05-01 12:00:00.250", local time.
std::string timeStamp() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    char text[32];
    // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text of the format
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return text;
}

ExitCode watch(const StatusArguments& arguments, Console& console) {
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(*arguments.watchSeconds));
    if (!arguments.json) {
        console.out("watching printer " + inQuotes(arguments.printer) + " every " +
                    secondsText(*arguments.watchSeconds) +
                    " s; a line when the outcome or the record changes\n");
    }
    std::optional<StatusQuery> last;
    auto next = Clock::now();
    for (std::uint32_t done = 0; !arguments.count || done < *arguments.count; ++done) {
        std::this_thread::sleep_until(next);
        // Queries start on a fixed beat; one that took longer than the
        // interval (a missing service costs 1 s) is followed at once.
        next = std::max(next + interval, Clock::now());
        const StatusQuery query = queryStatus(arguments.printer);
        if (!last || query != *last) {
            // Each line is written, and so seen, as it happens.
            if (arguments.json) {
                JsonObject object = toJson(arguments.printer, query);
                object.text("time", wide(timeStamp()));
                console.out(jsonLine(object));
            } else {
                std::string line =
                    timeStamp() + "  " + describeOutcome(Operation::status, query.outcome);
                if (query.outcome.result) {
                    line += "; " + compactRecord(query.record);
                }
                console.out(line + "\n");
            }
        }
        last = query;
    }
    return exitCodeOf(*last);
}

// Success when the (last) query read the status.
ExitCode status(const StatusArguments& arguments, Console& console) {
    if (arguments.watchSeconds) {
        return watch(arguments, console);
    }
    const StatusQuery query = queryStatus(arguments.printer);
    if (arguments.json) {
        console.out(jsonLine(toJson(arguments.printer, query)));
    } else {
        console.out("status of printer " + inQuotes(arguments.printer) + "\n" +
                    describeOutcome(Operation::status, query.outcome) + "\n" +
                    (query.outcome.result ? recordTable(query.record) : std::string()));
    }
    return exitCodeOf(query);
}

using Kind = Option::Kind;
using Shown = Option::Shown;

constexpr Option options[] = {
    {Kind::flag, Shown::optional, "--json", "",
     "prints one JSON object: printer, result, lastError,\n"
     "meaning and, when the result is 1, the record"},
    {Kind::seconds, Shown::optional, "--watch", "SECONDS",
     "queries every SECONDS (0.5 will do) and prints a line\n"
     "with a time stamp when the outcome or the record\n"
     "changes, until stopped; the exit code is that of\n"
     "the last query"},
    {Kind::count, Shown::within, "--count", "N", "with --watch: stops after N queries"},
    {Kind::text, Shown::required, "PRINTER", "", ""},
};

ExitCode run(const Given& given, Console& console) {
    StatusArguments arguments;
    arguments.printer = given.text("PRINTER");
    arguments.json = given.has("--json");
    arguments.watchSeconds = given.seconds("--watch");
    arguments.count = given.count("--count");
    return status(arguments, console);
}

constexpr ExitCode exitCodes[] = {ExitCode::success, ExitCode::callFailed, ExitCode::usage,
                                  ExitCode::interrupted};

} // namespace

const Command statusCommand = {"status",
                               "reads the status of a spooler printer (GetVornPrinterStatusW)",
                               options, &run, exitCodes};

} // namespace kadrel::tools
