/*
 * Turns a request address into an unpacked embedded asset. The origin is checked first, then the
 * path is cut from its query and fragment and percent-decoded. The result is resolved in the asset
 * table and unpacked.
 */
#include "shell/asset_protocol.hpp"

#include "shell/app_origin.hpp"

namespace vantrel::shell {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decoded(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A "%" needs two following bytes that are both hex digits, otherwise it is copied as it
        // stands: "%41" gives "A", "%zz" stays "%zz". One pass only, so "%2541" gives "%41".
        if (path[i] == '%' && i + 2 < path.size()) {
            int hi = hex_value(path[i + 1]), lo = hex_value(path[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += path[i];
    }
    return out;
}

}  // namespace

Result<ServedAsset> serve_app_request(const AssetTable& assets, std::string_view url) {
    if (!is_app_url(url)) return fail("not an address of the application: " + std::string(url));
    // Decoding follows the cut of query and fragment, so an encoded "%3F" stays part of the path.
    const EmbeddedAsset* asset = resolve_asset(assets, percent_decoded(app_url_path(url)));
    if (asset == nullptr) return fail("the application has no start page");
    auto body = unpack_asset(*asset);
    if (!body) return Error{body.error()};
    // Key and MIME type come from the asset that answered, which may differ from the requested
    // path when the table falls back.
    return ServedAsset{std::string(asset->key), std::move(body).value(), mime_type_for(asset->key)};
}

}  // namespace vantrel::shell
