import type { LaunchConfig } from './types';

// Equal to the native side's defaults, field for field.
export const launchConfigDefaults: Readonly<LaunchConfig> = Object.freeze({
  agent: 'bash',
  agentArgs: '',
  yolo: false,
  memory: 'auto',
  cpus: 'auto',
  gpu: 'off',
  embedDocker: false,
  bind: '127.0.0.1',
  ports: [],
  volumes: [],
  profiles: [],
  hostAgentsConfig: 'ro',
  gitAuth: false,
  yoloConfig: false,
  verbose: false,
  skipSandboxWarning: false,
  aptPackages: '',
  brewPackages: '',
  snapPackages: '',
  env: [],
  langs: [],
  skipBuild: false,
  noCacheVolumes: false,
  cacheDirs: 'node_modules',
  initScript: '',
  logKeep: 10,
});

// A fresh shallow copy: lists are never changed in place, only replaced.
export function defaultLaunchConfig(): LaunchConfig {
  return { ...launchConfigDefaults };
}
