#pragma once
// Runs a program as a separate process for contract tests.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::test {

struct ProcessResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::string input;
    std::optional<std::string> cwd;
    // Set (or, with nullopt, unset) these variables in the child.
    std::map<std::string, std::optional<std::string>> env;
};

// argv[0] is the program: looked up through PATH on POSIX, a path on
// Windows. Waits until the program has ended.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Runs vantrel-invoke (or a copy of it) with one request per line; answers
// one output line per request.
std::vector<std::string> invoke_lines(const std::string& tool, const std::vector<std::string>& requests,
                                      ProcessOptions options = {}, const std::vector<std::string>& extra_args = {});

#ifndef _WIN32
// vantrel-invoke kept running, asked one request at a time: each answer is
// read before the next request goes out, so that a test can change files
// between two calls of one process.
class InvokeSession {
public:
    explicit InvokeSession(const std::string& tool, const ProcessOptions& options = {});
    ~InvokeSession();
    InvokeSession(const InvokeSession&) = delete;
    InvokeSession& operator=(const InvokeSession&) = delete;

    // The answer line, without its line feed; "" when none came within a
    // generous time.
    std::string ask(const std::string& request);

private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
};
#endif

// One request line for vantrel-invoke: {"cmd":…,"args":…}.
std::string invoke_request(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object());

}  // namespace vantrel::test
