// resolve-permissions CAPABILITY OUTPUT COMPONENT...: resolves the
// capability against the components' permission manifests and writes the
// C++ source of the compiled-in permission table.
#include <iostream>
#include <vector>

#include "gen/permission_resolver.hpp"
#include "platform/files.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"

namespace {

// A manifest is a few kilobytes of JSON.
constexpr vantrel::platform::ReadLimit kManifestLimit{1 << 20, "Permission manifest"};

}  // namespace

int main(int argc, char** argv) {
    using namespace vantrel;
    // Four arguments at least: the program name, the capability, the output and one component. A
    // usage error exits with 2, and any read, parse, resolve or write failure exits with 1.
    if (argc < 4) {
        std::cerr << "usage: resolve-permissions CAPABILITY.json OUTPUT.cpp COMPONENT.json...\n";
        return 2;
    }
    // Each file is read up to the 1 MiB manifest limit and then taken as UTF-8 text; a failure at
    // either step comes back as the error.
    auto read = [](const char* path) {
        return platform::as_utf8_text(platform::read_small_file(platform::path_from_utf8(path), kManifestLimit));
    };
    auto capability_text = read(argv[1]);
    if (!capability_text) {
        std::cerr << "resolve-permissions: " << argv[1] << ": " << capability_text.error() << '\n';
        return 1;
    }
    auto capability = gen::parse_capability(*capability_text);
    if (!capability) {
        std::cerr << "resolve-permissions: " << argv[1] << ": " << capability.error() << '\n';
        return 1;
    }
    std::vector<gen::ComponentManifest> components;
    // Components start at argv[3], since argv[2] is the output. The first bad manifest stops the
    // run and names its path.
    for (int i = 3; i < argc; ++i) {
        auto text = read(argv[i]);
        // A read error is wrapped as a manifest result, so one check reports both read and parse
        // failures.
        auto manifest =
            text ? gen::parse_component_manifest(*text) : Result<gen::ComponentManifest>(Error{text.error()});
        if (!manifest) {
            std::cerr << "resolve-permissions: " << argv[i] << ": " << manifest.error() << '\n';
            return 1;
        }
        components.push_back(std::move(manifest).value());
    }
    auto resolved = gen::resolve_permissions(*capability, components);
    if (!resolved) {
        std::cerr << "resolve-permissions: " << resolved.error() << '\n';
        return 1;
    }
    // Nothing is written until every input has parsed and resolved, so an earlier failure leaves
    // argv[2] untouched.
    if (auto s = platform::replace_file_atomically(platform::path_from_utf8(argv[2]),
                                                   gen::permission_table_source(*resolved));
        !s) {
        std::cerr << "resolve-permissions: " << argv[2] << ": " << s.error() << '\n';
        return 1;
    }
    return 0;
}
