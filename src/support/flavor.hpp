#pragma once
// The platform flavour whose rules apply. Every flavour's pure rules are
// compiled on every host so that they are tested everywhere; `host_flavor`
// picks the one the running program follows. The Linux host build follows
// the macOS rules.

namespace vantrel {

enum class Flavor { windows, posix };

#ifdef _WIN32
inline constexpr Flavor host_flavor = Flavor::windows;
#else
inline constexpr Flavor host_flavor = Flavor::posix;
#endif

}  // namespace vantrel
