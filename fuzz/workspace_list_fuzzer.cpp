// Any text as workspaces.json: the reader refuses it with an error that names
// line and column, or yields a record that reads back the same from the file
// it would write and from the answer that carries it to the page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/record_answers.hpp"
#include "config/workspaces.hpp"
#include "fuzz_check.hpp"

using vantrel::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto file = vantrel::read_workspaces_file(text);
    if (!file) {
        require(vantrel::fuzz::names_line_and_column(file.error()), "an error without its place", file.error());
        return 0;
    }
    std::string written = vantrel::write_workspaces_file(*file);
    auto again = vantrel::read_workspaces_file(written);
    require(again.ok() && *again == *file, "the written file reads back differently", written);

    std::string answer = vantrel::answer_json(*file);
    auto value = vantrel::parse_json_value(answer);
    require(value.ok(), "the answer is not JSON", answer);
    auto from_answer = vantrel::read_workspaces_file(*value);
    require(from_answer.ok() && *from_answer == *file, "the answer reads back differently", answer);
    return 0;
}
