import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ValueStore } from '../lib/value_store';
import { launchConfigDefaults } from '../lib/launch_defaults';
import * as ws from './workspaces';
import * as launches from './launches';
import { fakeShell as installFakeShell, resetStores, type Call, type Handler } from '../../test/fake_shell';

function fakeShell(handlers: Record<string, Handler>) {
  calls = installFakeShell(handlers);
}

let calls: Call[] = [];
const named = (name: string) => calls.filter(([n]) => n === name);

beforeEach(resetStores);
afterEach(() => vi.useRealTimers());

describe('ValueStore', () => {
  it('notifies on every set, in order, and not at subscription', () => {
    const store = new ValueStore(1);
    const seen: string[] = [];
    const stopA = store.subscribe(() => seen.push(`a${store.value}`));
    store.subscribe(() => seen.push(`b${store.value}`));
    store.set(1);
    stopA();
    store.set(2);
    expect(seen).toEqual(['a1', 'b1', 'b2']);
  });
});

describe('automatic saving', () => {
  it('sends one save 500 ms after the last of several quick edits', async () => {
    vi.useFakeTimers();
    fakeShell({ save_launch: () => null });
    ws.currentWorkspace.set('/w');
    for (let i = 0; i < 5; i++) {
      launches.updateConfig({ memory: `${i}g` });
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(named('save_launch')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(400);
    expect(named('save_launch')).toHaveLength(1);
    expect(named('save_launch')[0][1]).toMatchObject({ workspace: '/w', name: 'default', shared: false });
    expect((named('save_launch')[0][1].config as { memory: string }).memory).toBe('4g');
  });

  it('flushSave writes unsaved edits only, and nothing without a workspace', async () => {
    fakeShell({ save_launch: () => null, load_launch: () => ({ ...launchConfigDefaults }) });
    launches.updateConfig({ memory: '8g' });
    await launches.flushSave();
    expect(named('save_launch')).toHaveLength(0);
    ws.currentWorkspace.set('/w');
    await launches.selectLaunch('default', false);
    await launches.flushSave();
    expect(named('save_launch')).toHaveLength(0);
    launches.updateConfig({ memory: '8g' });
    await launches.flushSave();
    await launches.flushSave();
    expect(named('save_launch')).toHaveLength(1);
  });

  it('writes a pending edit to the launch it was made on before switching', async () => {
    vi.useFakeTimers();
    fakeShell({ save_launch: () => null, load_launch: () => ({ ...launchConfigDefaults }) });
    ws.currentWorkspace.set('/w');
    launches.updateConfig({ agent: 'claude' });
    await launches.selectLaunch('other', true);
    const saves = named('save_launch');
    expect(saves).toHaveLength(1);
    expect(saves[0][1]).toMatchObject({ name: 'default', shared: false });
    await vi.advanceTimersByTimeAsync(1000);
    expect(named('save_launch')).toHaveLength(1);
    expect(launches.currentLaunchName.value).toBe('other');
  });
});

describe('workspaces and launches', () => {
  it('opens the start-up workspace first and keeps a display name given earlier', async () => {
    fakeShell({
      load_workspaces: () => ({
        workspaces: [
          { path: '/b', displayName: 'Bee' },
          { path: '/a', displayName: '' },
        ],
        lastUsed: '/a',
      }),
      get_initial_workspace: () => '/b',
      save_workspaces: () => null,
      discover_profiles: () => [{ name: 'x', scope: 'user' }],
    });
    await ws.loadWorkspaces();
    expect(ws.currentWorkspace.value).toBe('/b');
    expect(ws.currentDisplayName.value).toBe('Bee');
    expect(ws.workspaceList.value.map((w) => w.path)).toEqual(['/b', '/a']);
    expect(named('save_workspaces')[0][1]).toEqual({
      data: {
        workspaces: [
          { path: '/b', displayName: 'Bee' },
          { path: '/a', displayName: '' },
        ],
        lastUsed: '/b',
      },
    });
    expect(ws.profileList.value).toEqual([{ name: 'x', scope: 'user' }]);
  });

  it('creates and selects a local "default" launch in a workspace without launches', async () => {
    let stored: Array<{ name: string; shared: boolean }> = [];
    fakeShell({
      list_launches: () => stored,
      save_launch: (a) => {
        stored = [{ name: a.name as string, shared: a.shared as boolean }];
        return null;
      },
      load_launch: () => ({ ...launchConfigDefaults, agent: 'loaded' }),
    });
    ws.currentWorkspace.set('/w');
    await launches.loadLaunches();
    expect(named('save_launch')[0][1]).toMatchObject({ workspace: '/w', name: 'default', shared: false });
    expect(launches.launchList.value).toEqual([{ name: 'default', shared: false }]);
    expect(launches.currentConfig.value.agent).toBe('loaded');
  });
});
