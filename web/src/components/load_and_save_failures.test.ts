// What the page shows when a launch cannot be read or a save fails: the
// reason in place of the form, the one way to edit such a launch, and failed
// saves that stay in sight until a save succeeds.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { fail, fakeShell, named, openLaunch, resetStores, type Call } from '../../test/fake_shell';
import { defaultLaunchConfig } from '../lib/launch_defaults';
import * as launches from '../stores/launches';
import * as ws from '../stores/workspaces';
import ConfigForm from './ConfigForm.svelte';
import SaveFailures from './SaveFailures.svelte';

let calls: Call[];
const confirmBox = vi.fn();
const alertBox = vi.fn();

beforeEach(async () => {
  await resetStores();
  confirmBox.mockReset();
  alertBox.mockReset();
  vi.stubGlobal('confirm', confirmBox);
  vi.stubGlobal('alert', alertBox);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete window.__VANTREL__;
});

describe('a launch that could not be loaded', () => {
  async function showBroken() {
    let readable = false;
    calls = fakeShell({
      load_launch: () =>
        readable ? { ...defaultLaunchConfig(), memory: '2g' } : Promise.reject('Launch file is too large'),
      delete_launch: () => null,
      save_launch: () => null,
    });
    await openLaunch(calls, '/w', 'dev');
    const view = render(ConfigForm);
    return { ...view, readable: () => (readable = true) };
  }

  it('shows why in place of the form, with the way to replace it', async () => {
    const { container } = await showBroken();
    const panel = container.querySelector('.load-failure') as HTMLElement;
    expect(panel.getAttribute('role')).toBe('alert');
    expect(panel.textContent).toContain('Launch "dev" could not be loaded.');
    expect(panel.textContent).toContain('Launch file is too large');
    expect(panel.querySelector('button')?.textContent).toBe('Replace with defaults');
    expect((container.querySelector('.sections') as HTMLElement).hidden).toBe(true);
  });

  it.each([
    ['Cancel leaves the file alone', false, []],
    ['OK deletes it and writes the defaults', true, ['delete_launch', 'save_launch', 'load_launch']],
  ])('Replace with defaults asks first: %s', async (_, answer, sent) => {
    const view = await showBroken();
    confirmBox.mockResolvedValue(answer);
    view.readable();
    await fireEvent.click(view.getByText('Replace with defaults'));
    await waitFor(() =>
      expect(confirmBox).toHaveBeenCalledWith('Replace launch "dev" with the defaults? Its file is deleted.'),
    );
    await waitFor(() => expect(calls.map(([name]) => name)).toEqual(sent));
    if (!answer) return;
    await waitFor(() => expect(view.container.querySelector('.load-failure')).toBeNull());
    expect((view.container.querySelector('.sections') as HTMLElement).hidden).toBe(false);
    expect(launches.currentConfig.value.memory).toBe('2g');
  });

  it('a replacement that fails is said so', async () => {
    const view = await showBroken();
    confirmBox.mockResolvedValue(true);
    calls = fakeShell({ load_launch: fail('Launch file is too large'), delete_launch: fail('Is a directory') });
    await fireEvent.click(view.getByText('Replace with defaults'));
    await waitFor(() => expect(alertBox).toHaveBeenCalledWith('Failed to replace launch: Is a directory'));
    expect(named(calls, 'save_launch')).toEqual([]);
    expect(view.container.querySelector('.load-failure')).not.toBeNull();
  });

  it('launches that cannot be listed are said so, with nothing to replace', async () => {
    calls = fakeShell({ list_launches: fail('Too many open files') });
    ws.currentWorkspace.set('/w');
    await launches.loadLaunches();
    const { container } = render(ConfigForm);
    const panel = container.querySelector('.load-failure') as HTMLElement;
    expect(panel.textContent).toContain('The launches of this workspace could not be listed.');
    expect(panel.textContent).toContain('Too many open files');
    expect(panel.querySelector('button')).toBeNull();
  });
});

describe('failed saves', () => {
  it('stay in sight, each under its own heading, until a save succeeds', async () => {
    let launchRefusal: string | null = 'Permission denied';
    let listRefusal: string | null = 'No space left on device';
    calls = fakeShell({
      load_launch: () => defaultLaunchConfig(),
      save_launch: () => (launchRefusal === null ? null : Promise.reject(launchRefusal)),
      save_workspaces: () => (listRefusal === null ? null : Promise.reject(listRefusal)),
    });
    await openLaunch(calls, '/w', 'dev');
    const { container } = render(SaveFailures);
    expect(container.querySelector('.save-failures')).toBeNull();

    launches.updateConfig({ memory: '8g' });
    await launches.flushSave();
    await ws.setDisplayName('Mine');
    const shown = () => [...container.querySelectorAll('.save-failures p')].map((p) => p.textContent);
    await waitFor(() =>
      expect(shown()).toEqual([
        'Failed to save launch: Permission denied',
        'Failed to save workspaces: No space left on device',
      ]),
    );
    expect(container.querySelector('.save-failures')?.getAttribute('role')).toBe('alert');

    launchRefusal = null;
    launches.updateConfig({ memory: '6g' });
    await launches.flushSave();
    await waitFor(() => expect(shown()).toEqual(['Failed to save workspaces: No space left on device']));
    listRefusal = null;
    await ws.setDisplayName('Mine');
    await waitFor(() => expect(container.querySelector('.save-failures')).toBeNull());
  });
});
