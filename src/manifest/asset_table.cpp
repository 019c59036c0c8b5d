/*
 * Turns embedded table entries into served files. It decompresses an entry's Brotli bytes, maps a
 * request path to an entry through fallbacks that end at the start page, and picks a content type
 * from the key's extension.
 */
#include "manifest/asset_table.hpp"

#include <brotli/decode.h>

namespace vantrel {

Result<std::string> unpack_asset(const EmbeddedAsset& asset) {
    // The buffer is sized to the recorded length and is never grown while decoding.
    std::string out(asset.unpacked_size, '\0');
    std::size_t size = out.size();
    auto* dest = reinterpret_cast<std::uint8_t*>(out.data());
    BrotliDecoderResult r = BrotliDecoderDecompress(asset.packed.size(), asset.packed.data(), &size, dest);
    // Any result but success counts as damage, including output that would not fit the buffer, and
    // so does a shorter output than recorded.
    if (r != BROTLI_DECODER_RESULT_SUCCESS || size != asset.unpacked_size)
        return fail("embedded asset " + std::string(asset.key) + " is damaged");
    return out;
}

const EmbeddedAsset* resolve_asset(const AssetTable& table, std::string_view path) {
    while (path.starts_with('/')) path.remove_prefix(1);
    std::string key = "/";  // appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "/" + a string
    key += path.empty() ? std::string_view("index.html") : path;
    if (const EmbeddedAsset* hit = table.find(key)) return hit;
    if (const EmbeddedAsset* hit = table.find(key + ".html")) return hit;
    std::string folder = key;
    // The trailing slash is dropped so that "/docs/" tries "/docs/index.html" rather than
    // "/docs//index.html".
    if (folder.ends_with('/')) folder.pop_back();
    if (const EmbeddedAsset* hit = table.find(folder + "/index.html")) return hit;
    return table.find("/index.html");
}

std::string_view mime_type_for(std::string_view key) {
    struct Entry {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Entry types[] = {
        {".html", "text/html"},        {".htm", "text/html"},
        {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},          {".json", "application/json"},
        {".map", "application/json"},  {".png", "image/png"},
        {".svg", "image/svg+xml"},     {".ico", "image/vnd.microsoft.icon"},
        {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},         {".webp", "image/webp"},
        {".woff", "font/woff"},        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},          {".txt", "text/plain"},
        {".wasm", "application/wasm"},
    };
    auto slash = key.rfind('/');
    std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string ext;
        // Only ASCII letters are lowercased, so "LOGO.PNG" matches ".png". Only the last dot of
        // the final segment counts: "a.tar.gz" gives ".gz", and a dot in a folder name is ignored.
        for (char c : name.substr(dot)) ext += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        for (const Entry& e : types)
            if (e.extension == ext) return e.type;
    }
    return "application/octet-stream";
}

}  // namespace vantrel
