/*
 * Tests the embedded web build and the code that looks it up and serves it. The real table from
 * embedded_asset_table is compared file by file with the build folder on disk, and its script hash
 * with the digest of its bundle. OwnTable builds a small table whose packed content is each key
 * itself, so that lookup, fallback and serving answers can be read straight off the returned body.
 * The generator's rules on which files a build may hold are tested twice: through
 * gen::check_dist_keys on lists of keys, and through gen::read_dist on a temporary folder.
 */
#include "manifest/asset_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "gen/asset_bundle.hpp"
#include "shell/asset_protocol.hpp"
#include "support/temp_dir.hpp"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

// The web build folder the embedded table is compared with, named by the VANTREL_WEB_DIST macro.
const fs::path dist = VANTREL_WEB_DIST;

// On a failed unpack the error is recorded as a test failure and an empty string comes back, so
// the caller's comparison fails too and the test goes on to the next entry.
std::string unpacked(const EmbeddedAsset& asset) {
    auto bytes = unpack_asset(asset);
    if (!bytes) ADD_FAILURE() << bytes.error();
    return bytes ? *bytes : std::string();
}

// A table of our own: each key's content is its key, so an answer names itself.
struct OwnTable {
    // Sorted in the constructor, so an OwnTable's keys are in the same order the first test
    // requires of the embedded table.
    std::vector<std::string> keys;
    // The compressed content, one string per key in the same order; entries point into these
    // strings.
    std::vector<std::string> packed;
    // Each entry holds a raw pointer into its packed string, which is why the copy constructor is
    // deleted: a copied OwnTable would still point at the original's bytes.
    std::vector<EmbeddedAsset> entries;
    AssetTable table;

    explicit OwnTable(std::vector<std::string> names) : keys(std::move(names)) {
        std::sort(keys.begin(), keys.end());
        // Packed with the generator's own compressor, so unpack_asset reads the same format as in
        // the embedded table. All packing ends before any pointer is taken, because a push_back
        // that grows the vector could move the strings' bytes.
        for (const std::string& key : keys) packed.push_back(*gen::brotli_compress(key));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto* bytes = reinterpret_cast<const std::uint8_t*>(packed[i].data());
            // The last field gets keys[i].size(), which is also the length of the unpacked
            // content, since the content is the key.
            entries.push_back({keys[i], {bytes, packed[i].size()}, keys[i].size()});
        }
        table = AssetTable{entries, "'sha256-x'"};
    }
    OwnTable(const OwnTable&) = delete;
};

}  // namespace

// Four entries, all accepted by the generator's check and in sorted order; each unpacks to exactly
// the bytes of the file with the same key in the build folder. find must return the address of
// that very entry, and nullptr for a key the table lacks.
TEST(AssetTable, HoldsExactlyThePageFilesEachPackedAndUnpackingToTheBuild) {
    const AssetTable& table = embedded_asset_table();
    ASSERT_EQ(table.entries.size(), 4u);
    std::vector<std::string> keys;
    for (const EmbeddedAsset& asset : table.entries) keys.emplace_back(asset.key);
    EXPECT_TRUE(gen::check_dist_keys(keys).ok());
    EXPECT_TRUE(keys_sorted(table.entries));

    for (const EmbeddedAsset& asset : table.entries) {
        // The folder is read again for each entry, and a failed read ends the test at once with
        // its error text.
        auto on_disk = gen::read_dist(dist);
        ASSERT_TRUE(on_disk) << on_disk.error();
        auto it = std::find_if(on_disk->begin(), on_disk->end(), [&](const auto& f) { return f.key == asset.key; });
        ASSERT_NE(it, on_disk->end()) << asset.key;
        EXPECT_EQ(unpacked(asset), it->bytes) << asset.key;
        EXPECT_EQ(table.find(asset.key), &asset);
    }
    EXPECT_EQ(table.find("/missing"), nullptr);
}

TEST(AssetTable, ScriptHashIsTheDigestOfTheUnpackedBundle) {
    const AssetTable& table = embedded_asset_table();
    const EmbeddedAsset* script = nullptr;
    // The last ".js" entry wins; the generator allows only one script bundle, so there is just one
    // to find.
    for (const EmbeddedAsset& asset : table.entries)
        if (asset.key.ends_with(".js")) script = &asset;
    ASSERT_NE(script, nullptr);
    std::string bundle = unpacked(*script);
    EXPECT_EQ(table.script_hash, gen::script_hash(bundle));
    // 53 characters: the 8 of "'sha256-", the 44 base64 characters of a 32-byte digest ending in
    // "=", and the closing quote.
    EXPECT_EQ(table.script_hash.size(), 53u);
    EXPECT_TRUE(table.script_hash.starts_with("'sha256-") && table.script_hash.ends_with("='"));
    // One added space changes the hash, so it is taken over the exact bundle bytes.
    EXPECT_NE(gen::script_hash(bundle + " "), table.script_hash);
    // A known digest: SHA-256 of "abc".
    EXPECT_EQ(gen::script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

// The unpacked index.html must name the bundle and stylesheet by exactly the keys the table holds,
// with the module and crossorigin attributes, carry no favicon link, and hold nothing in its body
// but the empty app div.
TEST(AssetTable, TheDocumentLoadsTheBundleAndStylesheetByTheirKeys) {
    const AssetTable& table = embedded_asset_table();
    std::string html = unpacked(*table.find("/index.html"));
    std::string script, style;
    for (const EmbeddedAsset& asset : table.entries) {
        if (asset.key.ends_with(".js")) script = asset.key;
        if (asset.key.ends_with(".css")) style = asset.key;
    }
    EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(html.find("<meta charset=\"UTF-8\" />"), std::string::npos);
    EXPECT_NE(html.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />"),
              std::string::npos);
    EXPECT_NE(html.find("<title>Vantrel</title>"), std::string::npos);
    EXPECT_NE(html.find("<script type=\"module\" crossorigin src=\"" + script + "\"></script>"), std::string::npos);
    EXPECT_NE(html.find("<link rel=\"stylesheet\" crossorigin href=\"" + style + "\">"), std::string::npos);
    EXPECT_EQ(html.find("icon"), std::string::npos) << "no favicon";
    std::smatch body;
    // "[\s\S]" is used because "." in std::regex does not match a line break; the greedy match
    // runs to the last "</body>".
    ASSERT_TRUE(std::regex_search(html, body, std::regex("<body>([\\s\\S]*)</body>")));
    EXPECT_TRUE(std::regex_match(body[1].str(), std::regex("\\s*<div id=\"app\"></div>\\s*"))) << body[1];
}

// Traced against the four keys: "/about" is no key but "/about.html" is; "/docs" and "/docs/" both
// reach "/docs/index.html"; "", "/" and "index.html" without its slash reach "/index.html", and so
// do an unknown file, a deep unknown path and a path climbing with "..".
TEST(AssetTable, UnknownPathsFallBackToHtmlThenIndexThenTheStartPage) {
    OwnTable own({"/index.html", "/about.html", "/docs/index.html", "/logo.png"});
    struct Case {
        const char* path;
        const char* answer;
    };
    for (const Case& c : std::vector<Case>{{"", "/index.html"},
                                           {"/", "/index.html"},
                                           {"index.html", "/index.html"},
                                           {"/logo.png", "/logo.png"},
                                           {"/about", "/about.html"},
                                           {"/docs", "/docs/index.html"},
                                           {"/docs/", "/docs/index.html"},
                                           {"/favicon.ico", "/index.html"},
                                           {"/deep/unknown/path", "/index.html"},
                                           {"/../index.html", "/index.html"}}) {
        const EmbeddedAsset* asset = resolve_asset(own.table, c.path);
        ASSERT_NE(asset, nullptr) << c.path;
        EXPECT_EQ(asset->key, c.answer) << c.path;
    }
    // With no "/index.html" there is no start page to fall back to, so an unknown path finds
    // nothing.
    OwnTable no_start({"/logo.png"});
    EXPECT_EQ(resolve_asset(no_start.table, "/nothing"), nullptr);
}

// A query and a fragment are dropped before lookup, "%2E" is decoded to "." so "logo%2Epng" serves
// "/logo.png", and an unknown file falls back to the page. The body equal to the key shows that
// the content is served unpacked.
TEST(AssetTable, ServesTheOriginUnpackedWithItsContentType) {
    OwnTable own({"/index.html", "/assets/index-AbCd_-12.js", "/assets/index-AbCd_-12.css", "/logo.png"});
    struct Case {
        const char* url;
        const char* key;
        const char* mime;
    };
    for (const Case& c : std::vector<Case>{
             {"vantrel://localhost", "/index.html", "text/html"},
             {"vantrel://localhost/", "/index.html", "text/html"},
             {"vantrel://localhost/index.html?x=1#top", "/index.html", "text/html"},
             {"vantrel://localhost/assets/index-AbCd_-12.js", "/assets/index-AbCd_-12.js", "text/javascript"},
             {"vantrel://localhost/assets/index-AbCd_-12.css?v=2", "/assets/index-AbCd_-12.css", "text/css"},
             {"vantrel://localhost/logo%2Epng", "/logo.png", "image/png"},
             {"vantrel://localhost/favicon.ico", "/index.html", "text/html"},
         }) {
        auto served = shell::serve_app_request(own.table, c.url);
        ASSERT_TRUE(served) << c.url << ": " << served.error();
        EXPECT_EQ(served->key, c.key) << c.url;
        EXPECT_EQ(served->body, c.key) << c.url;
        EXPECT_EQ(served->mime, c.mime) << c.url;
    }
    // Refused: another host, a host that only begins with "localhost", and another scheme on the
    // same host.
    for (const char* foreign : {"vantrel://evil/index.html", "vantrel://localhost.evil/", "https://localhost/"})
        EXPECT_FALSE(shell::serve_app_request(own.table, foreign)) << foreign;

    // "/a.SVG" shows the extension is matched regardless of case; "/dir.d/file" shows that a dot
    // in a folder name is no extension.
    for (auto [key, mime] :
         std::vector<std::pair<const char*, const char*>>{{"/a.SVG", "image/svg+xml"},
                                                          {"/font.woff2", "font/woff2"},
                                                          {"/data.json", "application/json"},
                                                          {"/noext", "application/octet-stream"},
                                                          {"/dir.d/file", "application/octet-stream"}})
        EXPECT_EQ(mime_type_for(key), mime) << key;
}

TEST(AssetTable, TheGeneratorRefusesAnyOtherBuildOutput) {
    // A build holds exactly these four files, the bundle and stylesheet named "index-" plus eight
    // characters.
    const std::vector<std::string> good = {"/assets/index-DDjXgTsp.js", "/assets/index-OaySaKdk.css", "/index.html",
                                           "/logo.png"};
    EXPECT_TRUE(gen::check_dist_keys(good).ok());
    struct Case {
        std::vector<std::string> keys;
        const char* error;
    };
    auto with = [&](std::string extra) {
        auto keys = good;
        keys.push_back(std::move(extra));
        return keys;
    };
    auto without = [&](std::size_t i) {
        auto keys = good;
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
        return keys;
    };
    // A seven-character name makes the stylesheet an unexpected file rather than a second one,
    // while a second eight-character bundle is reported as one too many. without(0) removes the
    // bundle, without(2) the page and without(3) the logo.
    for (const Case& c : std::vector<Case>{
             {with("/favicon.ico"), "unexpected file in the web build: /favicon.ico"},
             {with("/assets/logo-12345678.png"), "unexpected file in the web build: /assets/logo-12345678.png"},
             {with("/assets/index-11111111.js"), "the web build holds more than one script bundle or stylesheet"},
             {with("/assets/index-1234567.css"), "unexpected file in the web build: /assets/index-1234567.css"},
             {without(0), "the web build holds no script bundle /assets/index-<8 chars>.js"},
             {without(2), "the web build holds no /index.html"},
             {without(3), "the web build holds no /logo.png"},
         }) {
        auto status = gen::check_dist_keys(c.keys);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), c.error);
    }

    // A folder holding exactly the good files is accepted; one extra source map beside the bundle
    // is then refused by name, so read_dist checks every file it finds, those under "assets"
    // included.
    test::TempDir folder;
    for (const std::string& key : good) {
        fs::create_directories((folder.path() / key.substr(1)).parent_path());
        test::write_file(folder.path() / key.substr(1), "x");
    }
    EXPECT_TRUE(gen::read_dist(folder.path()).ok());
    test::write_file(folder / "assets/index-DDjXgTsp.js.map", "{}");
    auto refused = gen::read_dist(folder.path());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "unexpected file in the web build: /assets/index-DDjXgTsp.js.map");
}
