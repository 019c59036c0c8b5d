#pragma once
// The embedded web assets: each file of the page Brotli-compressed under its
// key (a path beginning with "/"), sorted by key so that the lookup is a
// binary search fixed at compile time, plus the script hash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace vantrel {

struct EmbeddedAsset {
    std::string_view key;
    std::span<const std::uint8_t> packed;  // Brotli
    std::size_t unpacked_size;
};

struct AssetTable {
    std::span<const EmbeddedAsset> entries;  // sorted by key
    // "'sha256-" + Base64(SHA-256 of the unpacked script bundle) + "'"
    std::string_view script_hash;

    constexpr const EmbeddedAsset* find(std::string_view key) const {
        auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                   [](const EmbeddedAsset& a, std::string_view k) { return a.key < k; });
        return it != entries.end() && it->key == key ? &*it : nullptr;
    }
};

constexpr bool keys_sorted(std::span<const EmbeddedAsset> entries) {
    return std::adjacent_find(entries.begin(), entries.end(), [](const EmbeddedAsset& a, const EmbeddedAsset& b) {
               return !(a.key < b.key);
           }) == entries.end();
}

// The page this program carries (generated from the web build).
const AssetTable& embedded_asset_table();

// The asset's bytes as they were before compression.
Result<std::string> unpack_asset(const EmbeddedAsset& asset);

// The asset that answers a request path (without query or fragment): an
// empty path is "index.html"; a path that is no key is tried with ".html"
// appended, then with "/index.html" appended, and otherwise the start page
// answers. Null only when the table has no start page.
const EmbeddedAsset* resolve_asset(const AssetTable& table, std::string_view path);

// The content type for a key, by its extension.
std::string_view mime_type_for(std::string_view key);

}  // namespace vantrel
