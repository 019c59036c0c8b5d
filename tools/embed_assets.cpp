// embed-assets DIST OUTPUT: writes the C++ source of the asset table from
// the web build, or fails when the build holds anything unexpected.
#include <iostream>

#include "gen/asset_bundle.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

int main(int argc, char** argv) {
    using namespace vantrel;
    if (argc != 3) {
        std::cerr << "usage: embed-assets DIST_FOLDER OUTPUT.cpp\n";
        return 2;
    }
    auto files = gen::read_dist(platform::path_from_utf8(argv[1]));
    if (!files) {
        std::cerr << "embed-assets: " << files.error() << '\n';
        return 1;
    }
    auto source = gen::asset_table_source(*files);
    if (!source) {
        std::cerr << "embed-assets: " << source.error() << '\n';
        return 1;
    }
    if (auto s = platform::replace_file_atomically(platform::path_from_utf8(argv[2]), *source); !s) {
        std::cerr << "embed-assets: " << argv[2] << ": " << s.error() << '\n';
        return 1;
    }
    return 0;
}
