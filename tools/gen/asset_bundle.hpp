#pragma once
// Turns the web build's dist/ folder into the C++ source of the asset table.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace vantrel::gen {

struct DistFile {
    std::string key;    // "/index.html"
    std::string bytes;  // unpacked content
};

// The build must hold exactly /index.html, /logo.png, one
// /assets/index-<8 chars>.js and one /assets/index-<8 chars>.css.
Status check_dist_keys(const std::vector<std::string>& keys);

// Reads every file under `dist`, keys sorted, and checks them.
Result<std::vector<DistFile>> read_dist(const std::filesystem::path& dist);

// The key of the script bundle among checked keys.
std::string_view script_key(const std::vector<DistFile>& files);

// Brotli at its best compression.
Result<std::string> brotli_compress(std::string_view bytes);

// "'sha256-" + Base64(SHA-256(script)) + "'"
std::string script_hash(std::string_view script);

// The generated source that defines embedded_asset_table().
Result<std::string> asset_table_source(const std::vector<DistFile>& files);

}  // namespace vantrel::gen
