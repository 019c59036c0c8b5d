// The records exchanged with the native side, field for field.

export interface PortMapping {
  host: string;
  container: string;
}

export interface VolumeMapping {
  source: string;
  dest: string;
  mode: string;
}

export interface EnvVar {
  key: string;
  value: string;
  hidden: boolean;
}

export interface LaunchConfig {
  agent: string;
  agentArgs: string;
  yolo: boolean;
  memory: string;
  cpus: string;
  gpu: string;
  embedDocker: boolean;
  bind: string;
  ports: PortMapping[];
  volumes: VolumeMapping[];
  profiles: string[];
  hostAgentsConfig: string;
  gitAuth: boolean;
  yoloConfig: boolean;
  verbose: boolean;
  skipSandboxWarning: boolean;
  aptPackages: string;
  brewPackages: string;
  snapPackages: string;
  env: EnvVar[];
  langs: string[];
  skipBuild: boolean;
  noCacheVolumes: boolean;
  cacheDirs: string;
  initScript: string;
  logKeep: number;
}

export interface WorkspaceEntry {
  path: string;
  displayName: string;
}

export interface WorkspacesFile {
  workspaces: WorkspaceEntry[];
  lastUsed: string;
}

export interface LaunchEntry {
  name: string;
  shared: boolean;
}

export interface ProfileEntry {
  name: string;
  scope: 'global' | 'user' | 'project' | string;
}

export interface DockerStatus {
  running: boolean;
  engine: string;
  version: string;
}
