/*
 * Turns requests into request lines for vantrel-invoke and runs the tool once over all of them,
 * with the lines as its standard input and its output cut back into lines.
 */
#include "support/subprocess.hpp"

#include <sstream>

namespace vantrel::test {

std::string invoke_request(const std::string& cmd, const nlohmann::json& args) {
    return nlohmann::json{{"cmd", cmd}, {"args", args}}.dump();
}

std::vector<std::string> invoke_lines(const std::string& tool, const std::vector<std::string>& requests,
                                      ProcessOptions options, const std::vector<std::string>& extra_args) {
    // The options come by value, so adding each request and its line feed to the input leaves the
    // caller's options untouched.
    for (const auto& r : requests) options.input += r + "\n";
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    ProcessResult result = run_process(argv, options);
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    // getline drops the line feeds, and a last line without one still counts.
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
}

}  // namespace vantrel::test
