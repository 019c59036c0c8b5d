#include "gen/asset_bundle.hpp"

#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>

#include "gen/cpp_source.hpp"
#include "platform/files.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"

namespace vantrel::gen {

namespace {

// The page's files are compiled into the program: far below this.
constexpr platform::ReadLimit kDistFileLimit{64 << 20, "Web build file"};

bool is_bundle_name(std::string_view key, std::string_view extension) {
    constexpr std::string_view prefix = "/assets/index-";
    if (!key.starts_with(prefix) || !key.ends_with(extension)) return false;
    std::string_view middle = key.substr(prefix.size(), key.size() - prefix.size() - extension.size());
    if (middle.size() != 8) return false;
    return std::all_of(middle.begin(), middle.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

Status check_dist_keys(const std::vector<std::string>& keys) {
    int html = 0, logo = 0, script = 0, style = 0;
    for (const std::string& key : keys) {
        if (key == "/index.html")
            ++html;
        else if (key == "/logo.png")
            ++logo;
        else if (is_bundle_name(key, ".js"))
            ++script;
        else if (is_bundle_name(key, ".css"))
            ++style;
        else
            return fail("unexpected file in the web build: " + key);
    }
    if (script > 1 || style > 1) return fail("the web build holds more than one script bundle or stylesheet");
    if (html == 0) return fail("the web build holds no /index.html");
    if (logo == 0) return fail("the web build holds no /logo.png");
    if (script == 0) return fail("the web build holds no script bundle /assets/index-<8 chars>.js");
    if (style == 0) return fail("the web build holds no stylesheet /assets/index-<8 chars>.css");
    return ok_status();
}

Result<std::vector<DistFile>> read_dist(const std::filesystem::path& dist) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dist, ec)) return fail("no web build at " + platform::path_to_utf8_lossy(dist));
    std::vector<DistFile> files;
    for (auto it = fs::recursive_directory_iterator(dist, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) continue;
        std::string key = "/";  // appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "/" + a string
        key += platform::path_to_utf8_lossy(entry.path().lexically_relative(dist).generic_string());
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
            return fail("not a plain file in the web build: " + key);
        auto bytes = platform::read_small_file(entry.path(), kDistFileLimit);
        if (!bytes) return fail(key + ": " + bytes.error());
        files.push_back({std::move(key), std::move(bytes).value()});
    }
    if (ec) return fail("cannot list the web build: " + platform::error_text(ec));
    std::sort(files.begin(), files.end(), [](const DistFile& a, const DistFile& b) { return a.key < b.key; });
    std::vector<std::string> keys;
    for (const DistFile& f : files) keys.push_back(f.key);
    if (auto s = check_dist_keys(keys); !s) return Error{s.error()};
    return files;
}

std::string_view script_key(const std::vector<DistFile>& files) {
    for (const DistFile& f : files)
        if (is_bundle_name(f.key, ".js")) return f.key;
    return {};
}

Result<std::string> brotli_compress(std::string_view bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    std::size_t size = out.size();
    if (out.empty() || !BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                              bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                              reinterpret_cast<std::uint8_t*>(out.data())))
        return fail("Brotli compression failed");
    out.resize(size);
    return out;
}

std::string script_hash(std::string_view script) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()), static_cast<gssize>(script.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    std::string hash = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return hash;
}

Result<std::string> asset_table_source(const std::vector<DistFile>& files) {
    std::string arrays, entries;
    std::string_view script;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto packed = brotli_compress(files[i].bytes);
        if (!packed) return Error{packed.error()};
        std::string name = "asset_" + std::to_string(i);
        arrays += "// " + files[i].key + ": " + std::to_string(packed->size()) + " bytes packed, " +
                  std::to_string(files[i].bytes.size()) + " unpacked\n";
        arrays += "constexpr std::uint8_t " + name + "[] = {" + cpp_byte_list(*packed) + "\n};\n\n";
        entries += "    {" + cpp_string_literal(files[i].key) + ", " + name + ", " +
                   std::to_string(files[i].bytes.size()) + "},\n";
    }
    for (const DistFile& f : files)
        if (f.key == script_key(files)) script = f.bytes;

    std::string src;
    src += "// Generated from the web build by embed-assets; do not edit.\n";
    src += "#include <cstdint>\n\n#include \"manifest/asset_table.hpp\"\n\n";
    src += "namespace vantrel {\n\nnamespace {\n\n" + arrays;
    src += "constexpr EmbeddedAsset entries[] = {\n" + entries + "};\n\n";
    src += "static_assert(keys_sorted(entries));\n\n";
    src += "constexpr AssetTable table{entries, " + cpp_string_literal(script_hash(script)) + "};\n\n";
    src += "static_assert(table.find(\"/index.html\") != nullptr);\n\n";
    src += "}  // namespace\n\nconst AssetTable& embedded_asset_table() { return table; }\n\n}  // namespace vantrel\n";
    return src;
}

}  // namespace vantrel::gen
