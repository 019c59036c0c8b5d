// Both directions of the launch file, from pieces that sit on the edges of
// its format (separators, comment marks, white space, line ends, drive
// letters), so that they are tried far more often than random bytes would
// reach them:
// - a configuration built field by field is written and read back;
// - a text built line by line is read, and what the reader gives back must
//   be writable (no value the writer refuses) and read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launch_file_limits.hpp"

namespace {

// clang-format off
const std::string_view kPieces[] = {
    "a", "Z", "8080", "/", "\\", ":", ",", " ", "#", " #", "=", "-", "-yolo", "yolo", "bash", "C:\\", "d:/",
    "ro", "rw", "# @hidden", "@hidden", "\t", "\r", "\n", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x94", "\xC3\xA9",
    "\"", "off", "auto", "nvidia", "go", "none", "all", "py", "+", "0", "true", ".", std::string_view("\0", 1),
    "\xE2\x80\xA8", "\xC2\x85", "\x0B", "\x0C", "\xEF\xBB\xBF", "e", "=", "@", "\r\n",
};

// Keys as the reader knows them, aliases included, and some it does not.
const char* const kKeys[] = {
    "agent", "agent-args", "memory", "cpus", "gpu", "embed-docker", "bind", "port", "ports", "volume", "V",
    "profiles", "profile", "host-agents-config", "hac", "git-auth", "yolo-config", "verbose", "apt-packages",
    "env", "e", "langs", "lang", "skip-build", "ncv", "cache-dirs", "script", "s", "log-keep", "#", "# @hidden",
    "Memory", "",
};

const char* const kLineEnds[] = {"\n", "\r", "\r\n", "\n\r"};
const char* const kBlanks[] = {" ", "\t", "  ", "\xC2\xA0", ""};
// clang-format on

template <class List>
auto pick(FuzzedDataProvider& in, const List& list) {
    return list[in.ConsumeIntegralInRange<std::size_t>(0, std::size(list) - 1)];
}

std::string piece_text(FuzzedDataProvider& in, std::size_t max_pieces = 6) {
    std::string out;
    std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, max_pieces);
    for (std::size_t i = 0; i < n; ++i) out += pick(in, kPieces);
    return out;
}

// A launch file as a person, an editor or another system could write it.
std::string file_text(FuzzedDataProvider& in) {
    std::string text;
    std::size_t lines = in.ConsumeIntegralInRange<std::size_t>(0, 12);
    for (std::size_t i = 0; i < lines; ++i) {
        text += pick(in, kBlanks);
        text += pick(in, kKeys);
        text += pick(in, kBlanks);
        text += piece_text(in, 8);
        text += pick(in, kLineEnds);
    }
    return text;
}

std::vector<std::string> piece_list(FuzzedDataProvider& in) {
    std::vector<std::string> out(in.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (auto& item : out) item = piece_text(in, 3);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    vantrel::LaunchConfig c;
    c.agent = piece_text(in);
    c.agent_args = piece_text(in);
    c.yolo = in.ConsumeBool();
    c.memory = piece_text(in);
    c.cpus = piece_text(in);
    c.gpu = piece_text(in, 2);
    c.embed_docker = in.ConsumeBool();
    c.bind = piece_text(in);
    c.ports.resize(in.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (auto& p : c.ports) p = {piece_text(in, 3), in.ConsumeBool() ? p.host : piece_text(in, 3)};
    c.volumes.resize(in.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (auto& v : c.volumes) v = {piece_text(in, 4), piece_text(in, 3), piece_text(in, 2)};
    c.profiles = piece_list(in);
    c.host_agents_config = piece_text(in, 2);
    c.git_auth = in.ConsumeBool();
    c.yolo_config = in.ConsumeBool();
    c.verbose = in.ConsumeBool();
    c.skip_sandbox_warning = in.ConsumeBool();
    c.apt_packages = piece_text(in);
    c.brew_packages = piece_text(in);
    c.snap_packages = piece_text(in);
    c.env.resize(in.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (auto& e : c.env) e = {piece_text(in, 3), piece_text(in, 4), in.ConsumeBool()};
    c.langs = piece_list(in);
    c.skip_build = in.ConsumeBool();
    c.no_cache_volumes = in.ConsumeBool();
    c.cache_dirs = piece_text(in);
    c.init_script = piece_text(in);
    c.log_keep = in.ConsumeIntegral<std::uint32_t>();
    vantrel::fuzz::check_read_after_write(c);

    vantrel::fuzz::check_write_after_read(file_text(in));
    return 0;
}
