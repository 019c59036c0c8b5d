// The launch group: the open workspace's launches, the selected one and the
// configuration being edited, saved automatically 500 ms after the last edit.
import { invoke } from '../lib/bridge';
import { defaultLaunchConfig } from '../lib/launch_defaults';
import type { LaunchConfig, LaunchEntry } from '../lib/types';
import { ValueStore } from '../lib/value_store';
import { currentWorkspace, onBeforeWorkspaceChange } from './workspaces';

export const launchList = new ValueStore<LaunchEntry[]>([]);
export const currentLaunchName = new ValueStore<string>('default');
export const currentShared = new ValueStore<boolean>(false);
export const currentConfig = new ValueStore<LaunchConfig>(defaultLaunchConfig());

const SAVE_DELAY_MS = 500;
let saveTimer: ReturnType<typeof setTimeout> | null = null;

// Actions that change which launch is current, its name or its
// configuration are tracked while they run; `settleLaunch` waits for them,
// so that nothing saves, runs or shows a launch that is about to change.
const changing = new Set<Promise<void>>();
function changesLaunch<A extends unknown[]>(action: (...args: A) => Promise<void>): (...args: A) => Promise<void> {
  return (...args) => {
    const running = action(...args);
    changing.add(running);
    const done = () => void changing.delete(running);
    running.then(done, done);
    return running;
  };
}

// Edits still open in the page (the rename field) that must be committed
// before the current launch is used. Returns the function that forgets it.
const openEdits = new Set<() => void>();
export function holdOpenEdit(commit: () => void): () => void {
  openEdits.add(commit);
  return () => void openEdits.delete(commit);
}

// Commits every open edit, then waits until no launch change is running.
// Called by what the user starts (run, show, switch, rename...), never from
// inside a tracked action, which would wait for itself.
export async function settleLaunch(): Promise<void> {
  for (const commit of [...openEdits]) commit();
  while (changing.size > 0) await Promise.allSettled([...changing]);
}

export function updateConfig(changes: Partial<LaunchConfig>): void {
  currentConfig.set({ ...currentConfig.value, ...changes });
  scheduleSave();
}

function scheduleSave(): void {
  if (saveTimer !== null) clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    saveTimer = null;
    void saveNow();
  }, SAVE_DELAY_MS);
}

async function saveNow(): Promise<void> {
  const workspace = currentWorkspace.value;
  const name = currentLaunchName.value;
  const shared = currentShared.value;
  const config = currentConfig.value;
  if (workspace === '' || name === '') return;
  try {
    await invoke<null>('save_launch', { workspace, name, shared, config });
  } catch (error) {
    console.error('Failed to save launch:', error);
  }
}

export async function flushSave(): Promise<void> {
  if (saveTimer !== null) clearTimeout(saveTimer);
  saveTimer = null;
  await saveNow();
}

// An edit is saved to the launch it was made on: a pending save is written
// before anything changes which launch or workspace is current.
async function flushPendingSave(): Promise<void> {
  if (saveTimer !== null) await flushSave();
}
onBeforeWorkspaceChange(async () => {
  await settleLaunch();
  await flushPendingSave();
});

export const loadLaunches = changesLaunch(async (): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '') return;
  try {
    const list = await invoke<LaunchEntry[]>('list_launches', { workspace });
    launchList.set(list);
    if (list.length === 0) {
      await createLaunch('default', false);
      return;
    }
    const kept = list.find((l) => l.name === currentLaunchName.value && l.shared === currentShared.value);
    const chosen = kept ?? list[0];
    await selectLaunch(chosen.name, chosen.shared);
  } catch (error) {
    console.error('Failed to load launches:', error);
  }
});

export const selectLaunch = changesLaunch(async (name: string, shared: boolean): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '') return;
  await flushPendingSave();
  currentLaunchName.set(name);
  currentShared.set(shared);
  try {
    currentConfig.set(await invoke<LaunchConfig>('load_launch', { workspace, name, shared }));
  } catch (error) {
    console.error('Failed to load launch:', error);
    currentConfig.set(defaultLaunchConfig());
  }
});

export const createLaunch = changesLaunch(async (name: string, shared: boolean): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '') return;
  await flushPendingSave();
  await invoke<null>('save_launch', { workspace, name, shared, config: defaultLaunchConfig() });
  await loadLaunches();
  await selectLaunch(name, shared);
});

export const cloneLaunch = changesLaunch(async (newName: string): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '') return;
  await flushPendingSave();
  const config = { ...currentConfig.value };
  const shared = currentShared.value;
  await invoke<null>('save_launch', { workspace, name: newName, shared, config });
  await loadLaunches();
  await selectLaunch(newName, shared);
});

export const renameLaunch = changesLaunch(async (newName: string): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '' || currentLaunchName.value === '') return;
  await flushPendingSave();
  const shared = currentShared.value;
  await invoke<null>('rename_launch', { workspace, oldName: currentLaunchName.value, newName, shared });
  await loadLaunches();
  await selectLaunch(newName, shared);
});

export const deleteLaunch = changesLaunch(async (): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '' || currentLaunchName.value === '') return;
  await flushPendingSave();
  await invoke<null>('delete_launch', { workspace, name: currentLaunchName.value, shared: currentShared.value });
  await loadLaunches();
});

export const moveLaunch = changesLaunch(async (toShared: boolean): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '' || currentLaunchName.value === '') return;
  await flushPendingSave();
  await invoke<null>('move_launch', {
    workspace,
    name: currentLaunchName.value,
    fromShared: currentShared.value,
    toShared,
  });
  currentShared.set(toShared);
  await loadLaunches();
});

// For tests: whether an automatic save is pending.
export function saveIsPending(): boolean {
  return saveTimer !== null;
}
