// bundle-sizes: the size of the page's script and stylesheet bundle as the
// program carries it, raw and Brotli-compressed (the embedded form).
#include <string_view>

#include "manifest/asset_table.hpp"
#include "report.hpp"

using namespace vantrel;
using namespace vantrel::bench;

int main() {
    struct Sizes {
        double raw = 0;
        double brotli = 0;
    };
    Sizes script, stylesheet;
    for (const EmbeddedAsset& asset : embedded_asset_table().entries) {
        Sizes* sizes = asset.key.ends_with(".js") ? &script : asset.key.ends_with(".css") ? &stylesheet : nullptr;
        if (sizes == nullptr) continue;
        sizes->raw += static_cast<double>(asset.unpacked_size) / 1024;
        sizes->brotli += static_cast<double>(asset.packed.size()) / 1024;
    }
    if (script.raw == 0) die("the asset table holds no script");
    // One build gives one size: the three figures are the same.
    auto row = [](const char* measure, double kib) { print_row(measure, {kib, kib, kib}, "KiB", 1); };
    row("script bundle, raw", script.raw);
    row("script bundle, Brotli", script.brotli);
    row("stylesheet, raw", stylesheet.raw);
    row("stylesheet, Brotli", stylesheet.brotli);
    row("script + stylesheet, raw", script.raw + stylesheet.raw);
    row("script + stylesheet, Brotli", script.brotli + stylesheet.brotli);
    return 0;
}
