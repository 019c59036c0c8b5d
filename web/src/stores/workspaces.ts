// The workspace group: remembered workspaces, the open one and its profiles.
import { invoke } from '../lib/bridge';
import type { ProfileEntry, WorkspaceEntry, WorkspacesFile } from '../lib/types';
import { ValueStore } from '../lib/value_store';

export const workspaceList = new ValueStore<WorkspaceEntry[]>([]);
export const currentWorkspace = new ValueStore<string>('');
export const currentDisplayName = new ValueStore<string>('');
export const profileList = new ValueStore<ProfileEntry[]>([]);
// The error of the last save of the list that failed, until one succeeds.
export const workspacesSaveFailure = new ValueStore<string>('');

// Run before the open workspace changes, so that work tied to the old one
// (a pending automatic save) finishes against it first.
const beforeWorkspaceChange: Array<() => Promise<void>> = [];
export function onBeforeWorkspaceChange(hook: () => Promise<void>): void {
  beforeWorkspaceChange.push(hook);
}

export async function loadWorkspaces(): Promise<void> {
  try {
    const file = await invoke<WorkspacesFile>('load_workspaces', {});
    workspaceList.set(file.workspaces);
    const initial = await invoke<string>('get_initial_workspace', {});
    if (initial !== '') {
      await addWorkspace(initial);
      return;
    }
    if (file.lastUsed !== '' && currentWorkspace.value === '') await selectWorkspace(file.lastUsed);
  } catch (error) {
    console.error('Failed to load workspaces:', error);
  }
}

export async function selectWorkspace(path: string): Promise<void> {
  for (const hook of beforeWorkspaceChange) await hook();
  currentWorkspace.set(path);
  const entry = workspaceList.value.find((w) => w.path === path);
  currentDisplayName.set(entry ? entry.displayName : '');
  try {
    profileList.set(await invoke<ProfileEntry[]>('discover_profiles', { workspace: path }));
  } catch {
    profileList.set([]);
  }
}

export async function addWorkspace(path: string, displayName = ''): Promise<void> {
  // Adding a remembered workspace again keeps the name the user gave it.
  await changeWorkspaces((list) => {
    const previous = list.find((w) => w.path === path);
    const name = displayName === '' && previous ? previous.displayName : displayName;
    return [{ path, displayName: name }, ...list.filter((w) => w.path !== path)];
  }, path);
  await selectWorkspace(path);
}

// `workspace` names the workspace the name was typed for (the open one by
// default), so a name typed just before a switch is not given to the next one.
export async function setDisplayName(name: string, workspace: string = currentWorkspace.value): Promise<void> {
  const open = currentWorkspace.value;
  if (workspace === open) currentDisplayName.set(name);
  await changeWorkspaces((list) => list.map((w) => (w.path === workspace ? { ...w, displayName: name } : w)), open);
}

const CHANGED_ON_DISK = 'Workspace list was changed on disk';

// Applies a change to the list and stores it. When another program changed
// the stored list since this window read or wrote it, the change is applied
// once more to the list as it now stands, so that neither is lost.
async function changeWorkspaces(change: (list: WorkspaceEntry[]) => WorkspaceEntry[], lastUsed: string): Promise<void> {
  workspaceList.set(change(workspaceList.value));
  try {
    await saveWorkspaces(lastUsed);
  } catch (error) {
    if (String(error) !== CHANGED_ON_DISK) return saveFailed(error);
    try {
      const file = await invoke<WorkspacesFile>('load_workspaces', {});
      workspaceList.set(change(file.workspaces));
      await saveWorkspaces(lastUsed);
    } catch (again) {
      saveFailed(again);
    }
  }
}

async function saveWorkspaces(lastUsed: string): Promise<void> {
  await invoke<null>('save_workspaces', { data: { workspaces: workspaceList.value, lastUsed } });
  workspacesSaveFailure.set('');
}

function saveFailed(error: unknown): void {
  console.error('Failed to save workspaces:', error);
  workspacesSaveFailure.set(String(error));
}
