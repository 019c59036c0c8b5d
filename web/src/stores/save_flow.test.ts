// What the window writes, and when it refuses to: unsaved edits tracked
// precisely, failed saves kept in sight, launches that could not be read
// never written, and files changed on disk never overwritten silently.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fail, fakeShell, named, openLaunch, resetStores, type Call, type Handler } from '../../test/fake_shell';
import { defaultLaunchConfig } from '../lib/launch_defaults';
import type { LaunchConfig, WorkspacesFile } from '../lib/types';
import * as launches from './launches';
import * as ws from './workspaces';

let calls: Call[];
let onDisk: LaunchConfig;
const consoleError = () => vi.spyOn(console, 'error').mockImplementation(() => {});
const changedOnDisk = "Launch 'dev' was changed on disk";

beforeEach(async () => {
  await resetStores();
  onDisk = defaultLaunchConfig();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete window.__VANTREL__;
});

// The workspace "/w" with the launch "dev" loaded from `onDisk`.
async function open(handlers: Record<string, Handler> = {}) {
  calls = fakeShell({ load_launch: () => ({ ...onDisk }), save_launch: () => null, ...handlers });
  await openLaunch(calls, '/w', 'dev');
}
const sent = (name: string) => named(calls, name);
const names = () => calls.map(([name]) => name);

describe('unsaved edits', () => {
  it('an edit made while its save is on its way stays unsaved, and the next save carries it', async () => {
    let answer: () => void = () => {};
    await open({ save_launch: () => new Promise<null>((resolve) => (answer = () => resolve(null))) });
    launches.updateConfig({ memory: '8g' });
    const first = launches.flushSave();
    await vi.waitFor(() => expect(sent('save_launch')).toHaveLength(1));
    launches.updateConfig({ memory: '16g' });
    answer();
    expect(await first).toBe('saved');
    expect(launches.hasUnsavedEdits()).toBe(true);

    const second = launches.flushSave();
    await vi.waitFor(() => expect(sent('save_launch')).toHaveLength(2));
    answer();
    await second;
    expect(sent('save_launch').map((a) => (a.config as LaunchConfig).memory)).toEqual(['8g', '16g']);
    expect(launches.hasUnsavedEdits()).toBe(false);
  });

  it('edits that come back to what is stored leave nothing to save', async () => {
    vi.useFakeTimers();
    await open();
    launches.updateConfig({ memory: '8g' });
    launches.updateConfig({ memory: 'auto' });
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent('save_launch')).toEqual([]);
    expect(launches.hasUnsavedEdits()).toBe(false);
  });

  it('a failed save stays in sight, and the edit unsaved, until a save succeeds', async () => {
    vi.useFakeTimers();
    const error = consoleError();
    let refusal: string | null = 'Value of agent-args cannot contain a line break';
    await open({
      save_launch: () => {
        if (refusal !== null) throw refusal;
        return null;
      },
    });
    launches.updateConfig({ memory: '8g' });
    await vi.advanceTimersByTimeAsync(500);
    expect(launches.saveFailure.value).toBe(refusal);
    expect(error).toHaveBeenCalledWith('Failed to save launch:', refusal);
    expect(launches.hasUnsavedEdits()).toBe(true);

    refusal = 'Permission denied';
    launches.updateConfig({ memory: '6g' });
    await vi.advanceTimersByTimeAsync(500);
    expect(launches.saveFailure.value).toBe('Permission denied');

    refusal = null;
    launches.updateConfig({ memory: '4g' });
    await vi.advanceTimersByTimeAsync(500);
    expect(launches.saveFailure.value).toBe('');
    expect(launches.hasUnsavedEdits()).toBe(false);
    expect(sent('save_launch')).toHaveLength(3);
  });
});

describe('a launch that could not be loaded', () => {
  it('shows the reason, takes no edit and is never written, not even by a clone', async () => {
    consoleError();
    await open({ load_launch: fail('Launch file is too large') });
    expect(launches.loadFailure.value).toEqual({ error: 'Launch file is too large', listing: false });
    const shown = launches.currentConfig.value;
    launches.updateConfig({ memory: '8g' });
    expect(launches.currentConfig.value).toBe(shown);
    expect(await launches.flushSave()).toBe('failed');
    await expect(launches.cloneLaunch('copy')).rejects.toBe(
      "Launch 'dev' could not be loaded: Launch file is too large",
    );
    expect(calls).toEqual([]);
  });

  it('is left behind by selecting a launch that loads', async () => {
    consoleError();
    await open({ load_launch: (a) => (a.name === 'dev' ? Promise.reject('Is a directory') : { ...onDisk }) });
    await launches.selectLaunch('other', false);
    expect(launches.loadFailure.value).toBeNull();
    launches.updateConfig({ memory: '8g' });
    expect(await launches.flushSave()).toBe('saved');
    expect(sent('save_launch').map((a) => a.name)).toEqual(['other']);
  });

  it('is replaced with the defaults by deleting its file, writing the defaults and loading them', async () => {
    consoleError();
    let readable = false;
    await open({
      load_launch: () => (readable ? { ...onDisk } : Promise.reject('invalid UTF-8')),
      delete_launch: () => null,
    });
    readable = true;
    await launches.replaceWithDefaults();
    expect(names()).toEqual(['delete_launch', 'save_launch', 'load_launch']);
    expect(sent('save_launch')[0]).toEqual({
      workspace: '/w',
      name: 'dev',
      shared: false,
      config: defaultLaunchConfig(),
    });
    expect(launches.loadFailure.value).toBeNull();
  });

  it('stays as it is when replacing it fails', async () => {
    consoleError();
    await open({ load_launch: fail('invalid UTF-8'), delete_launch: fail('Is a directory') });
    await expect(launches.replaceWithDefaults()).rejects.toBe('Is a directory');
    expect(names()).toEqual(['delete_launch', 'load_launch']);
    expect(launches.loadFailure.value).toEqual({ error: 'invalid UTF-8', listing: false });
  });

  it('launches that cannot be listed leave nothing of the last workspace to edit or save', async () => {
    consoleError();
    await open();
    launches.launchList.set([{ name: 'dev', shared: false }]);
    launches.updateConfig({ memory: '8g' });
    await launches.flushSave();
    calls = fakeShell({ list_launches: fail('Too many open files'), save_launch: () => null });
    ws.currentWorkspace.set('/other');
    await launches.loadLaunches();
    expect(launches.loadFailure.value).toEqual({ error: 'Too many open files', listing: true });
    expect(launches.launchList.value).toEqual([]);
    launches.updateConfig({ memory: '16g' });
    expect(await launches.flushSave()).toBe('failed');
    expect(sent('save_launch')).toEqual([]);
  });
});

describe('a launch changed on disk', () => {
  // The first save is refused as changed on disk, later ones succeed.
  async function openChanged(answer: boolean, later: Handler = () => null) {
    const confirmBox = vi.fn(() => Promise.resolve(answer));
    vi.stubGlobal('confirm', confirmBox);
    let saves = 0;
    await open({ save_launch: (a) => (saves++ === 0 ? Promise.reject(changedOnDisk) : later(a)) });
    onDisk = { ...onDisk, memory: '16g' }; // the other writer
    return confirmBox;
  }

  it('OK: the back end reads the file as it now is, then the edits overwrite it', async () => {
    const confirmBox = await openChanged(true);
    launches.updateConfig({ memory: '8g' });
    expect(await launches.flushSave()).toBe('saved');
    expect(confirmBox).toHaveBeenCalledWith(
      'Launch "dev" was changed on disk. Overwrite it with the changes made here? ' +
        'Cancel reloads it from disk and drops those changes.',
    );
    expect(names()).toEqual(['save_launch', 'load_launch', 'save_launch']);
    expect((sent('save_launch')[1].config as LaunchConfig).memory).toBe('8g');
    expect(launches.currentConfig.value.memory).toBe('8g');
    expect(launches.hasUnsavedEdits()).toBe(false);
  });

  it('Cancel: the file is reloaded and the edits are dropped', async () => {
    await openChanged(false);
    launches.updateConfig({ memory: '8g' });
    expect(await launches.flushSave()).toBe('reloaded');
    expect(names()).toEqual(['save_launch', 'load_launch']);
    expect(launches.currentConfig.value).toEqual(onDisk);
    expect(launches.hasUnsavedEdits()).toBe(false);
    expect(launches.saveFailure.value).toBe('');
  });

  it('a run whose reload finds the file unreadable is refused with the reason', async () => {
    consoleError();
    await openChanged(false);
    calls = fakeShell({
      save_launch: fail(changedOnDisk),
      load_launch: fail('Launch file is too large'),
    });
    launches.updateConfig({ memory: '8g' });
    expect(await launches.readyToRun()).toEqual({ ok: false, message: 'Failed to launch: Launch file is too large' });
    expect(names()).toEqual(['save_launch', 'load_launch']);
  });

  it('an overwrite that fails too is shown', async () => {
    consoleError();
    await openChanged(true, fail("Launch 'dev' was changed on disk"));
    launches.updateConfig({ memory: '8g' });
    expect(await launches.flushSave()).toBe('failed');
    expect(launches.saveFailure.value).toBe("Launch 'dev' was changed on disk");
    expect(launches.hasUnsavedEdits()).toBe(true);
  });

  it('no other save is sent while the user is asked, and the overwrite carries the latest edit', async () => {
    vi.useFakeTimers();
    let answer: (yes: boolean) => void = () => {};
    vi.stubGlobal('confirm', () => new Promise<boolean>((resolve) => (answer = resolve)));
    let saves = 0;
    await open({ save_launch: () => (saves++ === 0 ? Promise.reject(changedOnDisk) : null) });
    launches.updateConfig({ memory: '8g' });
    await vi.advanceTimersByTimeAsync(500);
    launches.updateConfig({ cpus: '4' });
    await vi.advanceTimersByTimeAsync(2000);
    expect(sent('save_launch')).toHaveLength(1);
    answer(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(sent('save_launch').map((a) => (a.config as LaunchConfig).cpus)).toEqual(['auto', '4']);
    expect(launches.hasUnsavedEdits()).toBe(false);
  });
});

describe('the workspace list changed on disk', () => {
  const entry = (path: string, displayName = '') => ({ path, displayName });
  // Another program's list: it added /c and named /a.
  const theirs: WorkspacesFile = { workspaces: [entry('/c'), entry('/a', 'Ay')], lastUsed: '/c' };

  function shell(saveAnswers: Array<string | null>) {
    calls = fakeShell({
      save_workspaces: () => {
        const refusal = saveAnswers.shift() ?? null;
        if (refusal !== null) throw refusal;
        return null;
      },
      load_workspaces: () => structuredClone(theirs),
      discover_profiles: () => [],
    });
  }

  it.each([
    [
      'a workspace added',
      () => ws.addWorkspace('/b'),
      { workspaces: [entry('/b'), entry('/c'), entry('/a', 'Ay')], lastUsed: '/b' },
    ],
    [
      'a display name set',
      () => ws.setDisplayName('Mine'),
      { workspaces: [entry('/c'), entry('/a', 'Mine')], lastUsed: '/a' },
    ],
  ])('%s is applied again to the list as it now is, and saved once more', async (_, change, saved) => {
    ws.workspaceList.set([entry('/a')]);
    ws.currentWorkspace.set('/a');
    shell(['Workspace list was changed on disk', null]);
    await change();
    expect(names().filter((n) => n !== 'discover_profiles')).toEqual([
      'save_workspaces',
      'load_workspaces',
      'save_workspaces',
    ]);
    expect(sent('save_workspaces')[1]).toEqual({ data: saved });
    expect(ws.workspaceList.value).toEqual(saved.workspaces);
    expect(ws.workspacesSaveFailure.value).toBe('');
  });

  it.each([
    ['a second refusal', ['Workspace list was changed on disk', 'Workspace list was changed on disk'], 2],
    ['any other failure, without a second try', ['No space left on device'], 1],
  ])('%s is shown until a save succeeds', async (_, refusals, tries) => {
    const error = consoleError();
    ws.currentWorkspace.set('/a');
    shell([...refusals]);
    await ws.setDisplayName('Mine');
    expect(sent('save_workspaces')).toHaveLength(tries);
    expect(ws.workspacesSaveFailure.value).toBe(refusals.at(-1));
    expect(error).toHaveBeenCalledWith('Failed to save workspaces:', refusals.at(-1));
    await ws.setDisplayName('Mine again');
    expect(ws.workspacesSaveFailure.value).toBe('');
  });
});
