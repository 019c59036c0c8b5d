// The launch group: the open workspace's launches, the selected one and the
// configuration being edited, saved automatically 500 ms after the last edit.
//
// The window writes a launch file only over what it has read: a launch that
// could not be loaded is never saved, a save the back end refuses because the
// file changed on disk is resolved with the user, and a failed save is shown
// until a save succeeds.
import { isolate } from '../lib/bidi';
import { invoke } from '../lib/bridge';
import { defaultLaunchConfig } from '../lib/launch_defaults';
import type { LaunchConfig, LaunchEntry } from '../lib/types';
import { ValueStore } from '../lib/value_store';
import { currentWorkspace, onBeforeWorkspaceChange } from './workspaces';

export const launchList = new ValueStore<LaunchEntry[]>([]);
export const currentLaunchName = new ValueStore<string>('default');
export const currentShared = new ValueStore<boolean>(false);
export const currentConfig = new ValueStore<LaunchConfig>(defaultLaunchConfig());

// Why the selected launch is not in the window: its file could not be read
// (`listing` false), or the workspace's launches could not be listed. While
// it is set the form is not shown, nothing is saved and nothing runs.
export interface LoadFailure {
  error: string;
  listing: boolean;
}
export const loadFailure = new ValueStore<LoadFailure | null>(null);

// The error of the last save that failed, until a save succeeds.
export const saveFailure = new ValueStore<string>('');

const SAVE_DELAY_MS = 500;
let saveTimer: ReturnType<typeof setTimeout> | null = null;

// The configuration as last loaded or saved. Every edit makes a new object,
// so an edit made while its save is on its way stays unsaved; edits that
// came back to what is stored leave nothing to save.
let storedConfig: LaunchConfig | null = null;
export function hasUnsavedEdits(): boolean {
  const config = currentConfig.value;
  return config !== storedConfig && JSON.stringify(config) !== JSON.stringify(storedConfig);
}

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
  // A launch the window could not read is not edited over its file.
  if (loadFailure.value !== null) return;
  currentConfig.set({ ...currentConfig.value, ...changes });
  scheduleSave();
}

function cancelTimer(): void {
  if (saveTimer !== null) clearTimeout(saveTimer);
  saveTimer = null;
}

function scheduleSave(): void {
  cancelTimer();
  saveTimer = setTimeout(() => {
    saveTimer = null;
    void queueSave();
  }, SAVE_DELAY_MS);
}

const CHANGED_ON_DISK = /^Launch '.*' was changed on disk$/s;
const isChangedOnDisk = (error: unknown) => CHANGED_ON_DISK.test(String(error));

interface Target {
  workspace: string;
  name: string;
  shared: boolean;
}
const currentTarget = (): Target => ({
  workspace: currentWorkspace.value,
  name: currentLaunchName.value,
  shared: currentShared.value,
});

const sameTarget = (a: Target, b: Target) => a.workspace === b.workspace && a.name === b.name && a.shared === b.shared;

// Reads the current launch's file into the window, or records why it could
// not be read. An answer that comes after another launch became current is
// left to that launch's own load.
async function loadCurrent(): Promise<string | null> {
  const target = currentTarget();
  try {
    const config = await invoke<LaunchConfig>('load_launch', { ...target });
    if (!sameTarget(target, currentTarget())) return null;
    cancelTimer();
    loadFailure.set(null);
    storedConfig = config;
    currentConfig.set(config);
    return null;
  } catch (error) {
    console.error('Failed to load launch:', error);
    if (!sameTarget(target, currentTarget())) return String(error);
    cancelTimer();
    const defaults = defaultLaunchConfig();
    storedConfig = defaults;
    currentConfig.set(defaults);
    loadFailure.set({ error: String(error), listing: false });
    return String(error);
  }
}

// What a save came to: stored, refused (shown in `saveFailure`), or given up
// for the file on disk, which the window then shows.
export type SaveOutcome = 'saved' | 'failed' | 'reloaded';

async function writeConfig(target: Target, config: LaunchConfig): Promise<void> {
  await invoke<null>('save_launch', { ...target, config });
  storedConfig = config;
  saveFailure.set('');
}

function saveFailed(error: unknown): SaveOutcome {
  console.error('Failed to save launch:', error);
  saveFailure.set(String(error));
  return 'failed';
}

// The file changed on disk after this window read it, and the window holds
// edits: the user keeps either the edits (the back end is told the file as
// it now stands, then the edits overwrite it) or the file.
async function resolveConflict(target: Target): Promise<SaveOutcome> {
  const overwrite = await confirm(
    `Launch "${target.name}" was changed on disk. Overwrite it with the changes made here? ` +
      'Cancel reloads it from disk and drops those changes.',
  );
  if (!overwrite) {
    saveFailure.set('');
    return (await loadCurrent()) === null ? 'reloaded' : 'failed';
  }
  try {
    await invoke<LaunchConfig>('load_launch', { ...target });
    await writeConfig(target, currentConfig.value);
    return 'saved';
  } catch (error) {
    return saveFailed(error);
  }
}

async function saveEdits(): Promise<SaveOutcome> {
  const target = currentTarget();
  if (target.workspace === '' || target.name === '') return 'saved';
  if (loadFailure.value !== null) return 'failed';
  if (!hasUnsavedEdits()) return 'saved';
  try {
    await writeConfig(target, currentConfig.value);
    return 'saved';
  } catch (error) {
    if (!isChangedOnDisk(error)) return saveFailed(error);
  }
  try {
    return await resolveConflict(target);
  } catch (error) {
    return saveFailed(error);
  }
}

// Saves run one after another, so that an answer (and a question to the
// user) always belongs to the launch that is current while it runs.
let saving: Promise<SaveOutcome> = Promise.resolve('saved');
function queueSave(): Promise<SaveOutcome> {
  saving = saving.then(saveEdits, saveEdits);
  return saving;
}

// Saves the edits at once (a pending automatic save included) and answers
// what came of it. Without unsaved edits nothing is written.
export async function flushSave(): Promise<SaveOutcome> {
  cancelTimer();
  return queueSave();
}

// An edit is saved to the launch it was made on: a pending save is written,
// and a save on its way answered, before anything changes which launch or
// workspace is current.
async function flushPendingSave(): Promise<void> {
  if (saveTimer !== null) await flushSave();
  else await saving;
}
onBeforeWorkspaceChange(async () => {
  await settleLaunch();
  await flushPendingSave();
});

// Run and Rebuild: the launcher reads the launch file itself, so the file
// must hold what the window shows. Unsaved edits are saved; without any, the
// file is read again, so that a change made on disk is what runs. Answers
// the configuration to run, or the message that refuses the run (empty when
// the user has already chosen not to run).
export type RunReadiness = { ok: true; config: LaunchConfig } | { ok: false; message: string };
export async function readyToRun(): Promise<RunReadiness> {
  await settleLaunch();
  await saving;
  const unreadable = (): RunReadiness | null => {
    const failure = loadFailure.value;
    return failure === null ? null : { ok: false, message: `Failed to launch: ${failure.error}` };
  };
  const refused = unreadable();
  if (refused !== null) return refused;
  if (hasUnsavedEdits()) {
    const outcome = await flushSave();
    // The file may have been read again on the way, and failed.
    const reread = unreadable();
    if (reread !== null) return reread;
    if (outcome === 'failed') return { ok: false, message: `Failed to save launch: ${saveFailure.value}` };
    if (outcome === 'reloaded') return { ok: false, message: '' };
    return { ok: true, config: currentConfig.value };
  }
  await loadCurrent();
  return unreadable() ?? { ok: true, config: currentConfig.value };
}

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
    // Whatever the window showed belongs to another listing: it is not
    // edited or saved over this workspace's files.
    if (workspace !== currentWorkspace.value) return;
    cancelTimer();
    launchList.set([]);
    const defaults = defaultLaunchConfig();
    storedConfig = defaults;
    currentConfig.set(defaults);
    loadFailure.set({ error: String(error), listing: true });
  }
});

export const selectLaunch = changesLaunch(async (name: string, shared: boolean): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '') return;
  await flushPendingSave();
  currentLaunchName.set(name);
  currentShared.set(shared);
  await loadCurrent();
});

// New and Clone never replace a launch. The back end refuses a file this
// window has not read as it stands; one it has read is listed, and a name
// that differs from a listed one only in letter case is the same file on
// Windows and macOS.
function refuseListed(name: string, shared: boolean): void {
  const folded = name.toLowerCase();
  if (launchList.value.some((l) => l.shared === shared && l.name.toLowerCase() === folded))
    throw `Launch '${isolate(name)}' already exists`;
}

export const createLaunch = changesLaunch(async (name: string, shared: boolean): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '') return;
  refuseListed(name, shared);
  await flushPendingSave();
  await invoke<null>('save_launch', { workspace, name, shared, config: defaultLaunchConfig() });
  await loadLaunches();
  await selectLaunch(name, shared);
});

export const cloneLaunch = changesLaunch(async (newName: string): Promise<void> => {
  const workspace = currentWorkspace.value;
  if (workspace === '') return;
  // The window holds the defaults, not the file it could not read.
  const failure = loadFailure.value;
  if (failure !== null) throw `Launch '${currentLaunchName.value}' could not be loaded: ${failure.error}`;
  refuseListed(newName, currentShared.value);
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

// A launch whose file could not be read becomes editable only by giving its
// file up: it is deleted, written anew with the defaults and loaded.
// Whatever fails on the way, the window then shows the file as it is left.
export const replaceWithDefaults = changesLaunch(async (): Promise<void> => {
  const { workspace, name, shared } = currentTarget();
  if (workspace === '' || name === '' || loadFailure.value?.listing !== false) return;
  try {
    await invoke<null>('delete_launch', { workspace, name, shared });
    await invoke<null>('save_launch', { workspace, name, shared, config: defaultLaunchConfig() });
  } finally {
    await loadCurrent();
  }
});

// For tests: whether an automatic save is pending.
export function saveIsPending(): boolean {
  return saveTimer !== null;
}
