import type { LaunchConfig } from './types';
import defaults from './launch_defaults.json';

// The native side's defaults, field for field: a test of the native build
// compares launch_defaults.json with the back end's default configuration.
export const launchConfigDefaults: Readonly<LaunchConfig> = Object.freeze(defaults satisfies LaunchConfig);

// A fresh shallow copy: lists are never changed in place, only replaced.
export function defaultLaunchConfig(): LaunchConfig {
  return { ...launchConfigDefaults };
}
