// Configurations built field by field from pieces that sit on the edges of
// the launch-file format (separators, comment marks, white space, drive
// letters), so that read-after-write is tried far more often than random
// text would reach it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launch_file_limits.hpp"

namespace {

// clang-format off
const char* const kPieces[] = {
    "a", "Z", "8080", "/", "\\", ":", ",", " ", "#", " #", "=", "-", "-yolo", "yolo", "bash", "C:\\", "d:/",
    "ro", "rw", "# @hidden", "@hidden", "\t", "\r", "\n", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x94", "\xC3\xA9",
    "\"", "off", "auto", "nvidia", "go", "none", "all", "py", "+", "0", "true", ".",
};
// clang-format on

std::string piece_text(FuzzedDataProvider& in, std::size_t max_pieces = 6) {
    std::string out;
    std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, max_pieces);
    for (std::size_t i = 0; i < n; ++i)
        out += kPieces[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPieces) - 1)];
    return out;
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
    return 0;
}
