#pragma once
// The hosts the program is built for, and the two families of rules they
// follow. Every flavour's pure rules take it as an argument and are
// compiled on every host, so that they are tested everywhere; which host a
// build is for is chosen once, by the build (support/host.hpp).

namespace vantrel {

// The Linux host build follows the macOS rules but opens its terminal
// through x-terminal-emulator.
enum class Host { windows, macos, linux_host };

enum class Flavor { windows, posix };

constexpr Flavor flavor_of(Host host) { return host == Host::windows ? Flavor::windows : Flavor::posix; }

}  // namespace vantrel
