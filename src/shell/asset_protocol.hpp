#pragma once
// Answers the web view's requests for the application's origin from the
// embedded asset table.
#include <string>
#include <string_view>

#include "manifest/asset_table.hpp"
#include "support/result.hpp"

namespace vantrel::shell {

struct ServedAsset {
    std::string key;        // the asset that answers
    std::string body;       // unpacked
    std::string_view mime;  // by the answering asset's key
};

// `url` is the full request address. Unknown paths fall back as the asset
// table's rule says; a foreign address or a damaged asset is an error.
Result<ServedAsset> serve_app_request(const AssetTable& assets, std::string_view url);

}  // namespace vantrel::shell
