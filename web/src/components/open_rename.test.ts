// Whatever uses the current launch while the rename field is still open
// commits the rename first and then acts on the renamed launch; nothing
// writes the old name's launch file again.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/svelte';
import { fakeShell, resetStores, type Call } from '../../test/fake_shell';
import { launchConfigDefaults } from '../lib/launch_defaults';
import type { LaunchEntry } from '../lib/types';
import * as ws from '../stores/workspaces';
import * as launches from '../stores/launches';
import ActionBar from './ActionBar.svelte';
import LaunchBar from './LaunchBar.svelte';

beforeEach(resetStores);
afterEach(() => {
  cleanup();
  delete window.__VANTREL__;
  vi.restoreAllMocks();
});

const running = { running: true, engine: 'docker', version: '27.0' };

function openWithRenameField() {
  let stored: LaunchEntry[] = [{ name: 'dev', shared: false }];
  const calls: Call[] = fakeShell({
    list_launches: () => [...stored],
    load_launch: () => ({ ...launchConfigDefaults }),
    save_launch: (a) => {
      if (!stored.some((l) => l.name === a.name)) stored.push({ name: a.name as string, shared: false });
      return null;
    },
    rename_launch: (a) => {
      stored = stored.map((l) => (l.name === a.oldName ? { ...l, name: a.newName as string } : l));
      return null;
    },
    discover_profiles: () => [],
    get_vantrel_script_path: () => '/opt/vantrel.sh',
    run_in_terminal: () => null,
    build_command_line: (a) => `vantrel.sh --launch ${a.launchName}`,
  });
  ws.currentWorkspace.set('/w');
  launches.launchList.set([...stored]);
  launches.currentLaunchName.set('dev');
  const bar = render(LaunchBar);
  const footer = render(ActionBar, { dockerStatus: running });
  return { bar, footer, calls, stored: () => stored };
}

const launchFiles = (stored: LaunchEntry[]) => stored.map((l) => l.name).sort();

it.each([
  [
    'Ctrl+Enter in the field',
    (field: HTMLInputElement) => fireEvent.keyDown(field, { key: 'Enter', ctrlKey: true }),
    'run_in_terminal',
  ],
  [
    'a click on Run',
    (_: HTMLInputElement, f: HTMLElement) => fireEvent.click(f.querySelector('.run-btn')!),
    'run_in_terminal',
  ],
  [
    'a click on Show Command',
    (_: HTMLInputElement, f: HTMLElement) => fireEvent.click([...f.querySelectorAll('button')].at(-1)!),
    'build_command_line',
  ],
])('%s renames first and then acts on the renamed launch', async (_, act, command) => {
  const { bar, footer, calls, stored } = openWithRenameField();
  launches.updateConfig({ memory: '8g' });
  await fireEvent.click(bar.getByText('Rename'));
  const field = bar.container.querySelector('input[type=text]') as HTMLInputElement;
  await fireEvent.input(field, { target: { value: 'feat2' } });
  await act(field, footer.container);
  await waitFor(() => expect(calls.some(([name]) => name === command)).toBe(true), { timeout: 10_000 });

  const names = calls.map(([name]) => name);
  const renamedAt = names.indexOf('rename_launch');
  expect(renamedAt).toBeGreaterThanOrEqual(0);
  // the edit made before the rename went to the launch it was made on
  expect(
    calls
      .slice(0, renamedAt)
      .filter(([n]) => n === 'save_launch')
      .map(([, a]) => a.name),
  ).toEqual(['dev']);
  // nothing after the rename touches the old name
  const after = calls.slice(renamedAt + 1);
  expect(after.filter(([n]) => n === 'save_launch').map(([, a]) => a.name)).not.toContain('dev');
  expect(after.find(([n]) => n === command)![1]).toMatchObject({ workspace: '/w', launchName: 'feat2' });
  expect(launchFiles(stored())).toEqual(['feat2']);
  expect(launches.currentLaunchName.value).toBe('feat2');
});

it('another workspace opened while the field is open gets the rename done in the old one first', async () => {
  const { bar, calls, stored } = openWithRenameField();
  await fireEvent.click(bar.getByText('Rename'));
  const field = bar.container.querySelector('input[type=text]') as HTMLInputElement;
  await fireEvent.input(field, { target: { value: 'feat2' } });
  await ws.selectWorkspace('/other');
  const names = calls.map(([name]) => name);
  expect(names.indexOf('rename_launch')).toBeLessThan(names.indexOf('discover_profiles'));
  expect(calls.find(([n]) => n === 'rename_launch')![1]).toMatchObject({ workspace: '/w', newName: 'feat2' });
  expect(launchFiles(stored())).toEqual(['feat2']);
  expect(ws.currentWorkspace.value).toBe('/other');
});
