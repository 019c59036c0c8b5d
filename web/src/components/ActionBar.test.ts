import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import ActionBar from './ActionBar.svelte';
import { defaultLaunchConfig } from '../lib/launch_defaults';
import type { LaunchConfig } from '../lib/types';
import { currentWorkspace } from '../stores/workspaces';
import {
  currentConfig,
  currentLaunchName,
  currentShared,
  loadFailure,
  saveFailure,
  updateConfig,
} from '../stores/launches';
import { fail, fakeShell, named, openLaunch, resetStores, type Handler } from '../../test/fake_shell';

const running = { running: true, engine: 'docker', version: '27.0' };
const stopped = { running: false, engine: '', version: '' };
const noScript = 'Could not find vantrel launcher script';
const alertBox = vi.fn();

beforeEach(async () => {
  await resetStores();
  currentWorkspace.set('/w');
  currentLaunchName.set('dev');
  currentShared.set(false);
  currentConfig.set(defaultLaunchConfig());
  alertBox.mockReset();
  vi.stubGlobal('alert', alertBox);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

// The launch file as the back end reads it.
let onDisk: LaunchConfig;
beforeEach(() => {
  onDisk = defaultLaunchConfig();
});

const launcher: Record<string, Handler> = {
  load_launch: () => ({ ...onDisk }),
  get_vantrel_script_path: () => '/opt/vantrel/vantrel.sh',
  save_launch: () => null,
  run_in_terminal: () => null,
  build_command_line: () => 'bash /opt/vantrel/vantrel.sh --path /w --launch dev',
};
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

describe('ActionBar buttons', () => {
  it.each([
    [running, false, 'Ctrl+Enter'],
    [stopped, true, 'Docker/Podman is not running'],
  ])('with %o: Run and Rebuild disabled=%s', (dockerStatus, disabled, runTip) => {
    fakeShell(launcher);
    const { container } = render(ActionBar, { dockerStatus });
    const buttons = [...container.querySelectorAll('.action-bar .actions button')] as HTMLButtonElement[];
    expect(buttons.map((b) => b.textContent)).toEqual(['▶ Run', 'Rebuild', 'Clear Cache', 'Show Command']);
    expect(buttons.map((b) => b.disabled)).toEqual([disabled, disabled, false, false]);
    expect(buttons.map((b) => b.getAttribute('data-tooltip'))).toEqual([runTip, 'Rebuild image then run', null, null]);
    expect([...buttons[0].classList]).toEqual(expect.arrayContaining(['primary', 'run-btn']));
  });

  it('follows a later engine status', async () => {
    fakeShell(launcher);
    const { rerender } = render(ActionBar, { dockerStatus: stopped });
    await rerender({ dockerStatus: running });
    expect(button('▶ Run').disabled).toBe(false);
    expect(button('Rebuild').disabled).toBe(false);
  });
});

describe('runLaunch', () => {
  it.each([
    ['Run', false],
    ['Rebuild', true],
  ])('%s saves a pending edit first, then runs the current launch', async (label, rebuild) => {
    vi.useFakeTimers();
    const calls = fakeShell(launcher);
    await openLaunch(calls, '/w', 'dev');
    render(ActionBar, { dockerStatus: running });
    updateConfig({ memory: '8g' });
    await fireEvent.click(button(label === 'Run' ? '▶ Run' : 'Rebuild'));
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.map(([name]) => name)).toEqual(['save_launch', 'get_vantrel_script_path', 'run_in_terminal']);
    expect(calls[0][1]).toMatchObject({ workspace: '/w', name: 'dev', shared: false });
    expect(calls[2][1]).toEqual({
      scriptPath: '/opt/vantrel/vantrel.sh',
      workspace: '/w',
      launchName: 'dev',
      config: { ...defaultLaunchConfig(), memory: '8g' },
      rebuild,
    });
    // the automatic save was taken over by the flush
    await vi.advanceTimersByTimeAsync(1000);
    expect(calls.filter(([name]) => name === 'save_launch')).toHaveLength(1);
    expect(alertBox).not.toHaveBeenCalled();
  });

  it('without unsaved edits writes nothing and runs the launch as it now is on disk', async () => {
    const calls = fakeShell(launcher);
    await openLaunch(calls, '/w', 'dev');
    render(ActionBar, { dockerStatus: running });
    onDisk = { ...onDisk, memory: '16g' }; // another window saved it
    await fireEvent.click(button('▶ Run'));
    await waitFor(() => expect(named(calls, 'run_in_terminal')).toHaveLength(1));
    expect(calls.map(([name]) => name)).toEqual(['load_launch', 'get_vantrel_script_path', 'run_in_terminal']);
    expect(named(calls, 'run_in_terminal')[0].config).toEqual(onDisk);
    expect(currentConfig.value).toEqual(onDisk);
    expect(alertBox).not.toHaveBeenCalled();
  });

  it.each([
    ['Ctrl', { ctrlKey: true }],
    ['Cmd', { metaKey: true }],
  ])('%s+Enter runs even while no engine is found, inside a text field too', async (_, modifier) => {
    const calls = fakeShell(launcher);
    await openLaunch(calls, '/w', 'dev');
    render(ActionBar, { dockerStatus: stopped });
    const field = document.body.appendChild(document.createElement('input'));
    const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, ...modifier });
    field.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    await waitFor(() => expect(calls.some(([name]) => name === 'run_in_terminal')).toBe(true));
    expect(calls.find(([name]) => name === 'run_in_terminal')![1].rebuild).toBe(false);
    field.remove();
  });

  it.each([
    ['plain Enter', { key: 'Enter' }, false],
    ['Ctrl+Enter held down (its repeats)', { key: 'Enter', ctrlKey: true, repeat: true }, true],
  ])('runs nothing on %s', async (_, init, prevented) => {
    const calls = fakeShell(launcher);
    render(ActionBar, { dockerStatus: running });
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    window.dispatchEvent(event);
    await new Promise((r) => setTimeout(r, 10));
    expect(event.defaultPrevented).toBe(prevented);
    expect(calls).toEqual([]);
  });

  it.each([
    ['no launcher script', { get_vantrel_script_path: fail(noScript) }, `Failed to launch: ${noScript}`],
    [
      'a failed terminal start',
      { run_in_terminal: fail('Failed to start terminal: boom') },
      'Failed to launch: Failed to start terminal: boom',
    ],
  ])('alerts on %s', async (_, override, message) => {
    const calls = fakeShell({ ...launcher, ...override });
    await openLaunch(calls, '/w', 'dev');
    render(ActionBar, { dockerStatus: running });
    await fireEvent.click(button('▶ Run'));
    await waitFor(() => expect(alertBox).toHaveBeenCalledWith(message));
  });

  // The three ways to start a run.
  const starts: Array<[string, () => Promise<unknown>]> = [
    ['Run', () => fireEvent.click(button('▶ Run'))],
    ['Rebuild', () => fireEvent.click(button('Rebuild'))],
    ['Ctrl+Enter', () => fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true })],
  ];

  it.each(starts)(
    '%s refuses a launch that could not be loaded, with the reason, and writes nothing',
    async (_, start) => {
      vi.spyOn(console, 'error').mockImplementation(() => {});
      const calls = fakeShell({ ...launcher, load_launch: fail('Launch file is too large') });
      await openLaunch(calls, '/w', 'dev');
      render(ActionBar, { dockerStatus: running });
      updateConfig({ memory: '8g' }); // not taken: the form is not shown
      await start();
      await waitFor(() => expect(alertBox).toHaveBeenCalledWith('Failed to launch: Launch file is too large'));
      expect(calls.map(([name]) => name)).toEqual([]);
    },
  );

  it('refuses a launch that can no longer be read, and shows why', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls = fakeShell(launcher);
    await openLaunch(calls, '/w', 'dev');
    render(ActionBar, { dockerStatus: running });
    launcher.load_launch = fail('stream did not contain valid UTF-8');
    try {
      await fireEvent.click(button('▶ Run'));
      await waitFor(() =>
        expect(alertBox).toHaveBeenCalledWith('Failed to launch: stream did not contain valid UTF-8'),
      );
    } finally {
      launcher.load_launch = () => ({ ...onDisk });
    }
    expect(named(calls, 'run_in_terminal')).toEqual([]);
    expect(named(calls, 'save_launch')).toEqual([]);
    expect(loadFailure.value).toEqual({ error: 'stream did not contain valid UTF-8', listing: false });
  });

  it.each(starts)('%s refuses edits that could not be saved, until a save succeeds', async (_, start) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let refusal: string | null = 'Permission denied';
    const calls = fakeShell({
      ...launcher,
      save_launch: () => {
        if (refusal !== null) throw refusal;
        return null;
      },
    });
    onDisk = { ...onDisk, volumes: [{ source: '/', dest: '/host', mode: 'rw' }] };
    await openLaunch(calls, '/w', 'dev');
    render(ActionBar, { dockerStatus: running });
    updateConfig({ volumes: [] });
    await start();
    await waitFor(() => expect(alertBox).toHaveBeenCalledWith('Failed to save launch: Permission denied'));
    expect(named(calls, 'run_in_terminal')).toEqual([]);
    expect(saveFailure.value).toBe('Permission denied');

    refusal = null;
    await start();
    await waitFor(() => expect(named(calls, 'run_in_terminal')).toHaveLength(1));
    expect(named(calls, 'save_launch')).toHaveLength(2);
    expect(saveFailure.value).toBe('');
  });

  it('runs a launch whose name cannot be saved under while it holds no unsaved edit', async () => {
    const calls = fakeShell({ ...launcher, save_launch: fail('Launch name contains invalid characters') });
    await openLaunch(calls, '/w', "it's");
    render(ActionBar, { dockerStatus: running });
    await fireEvent.click(button('▶ Run'));
    await waitFor(() => expect(named(calls, 'run_in_terminal')).toHaveLength(1));
    expect(named(calls, 'run_in_terminal')[0].launchName).toBe("it's");
    expect(named(calls, 'save_launch')).toEqual([]);
    expect(alertBox).not.toHaveBeenCalled();
  });

  it.each([
    ['OK overwrites the file with the edits and runs them', true, '8g'],
    ['Cancel reloads the file and runs nothing', false, null],
  ])('a file changed on disk under unsaved edits: %s', async (_, overwrite, ran) => {
    const confirmBox = vi.fn(() => Promise.resolve(overwrite));
    vi.stubGlobal('confirm', confirmBox);
    let saves = 0;
    const calls = fakeShell({
      ...launcher,
      save_launch: () => {
        if (saves++ === 0) throw "Launch 'dev' was changed on disk";
        return null;
      },
    });
    await openLaunch(calls, '/w', 'dev');
    render(ActionBar, { dockerStatus: running });
    onDisk = { ...onDisk, memory: '16g' };
    updateConfig({ memory: '8g' });
    await fireEvent.click(button('▶ Run'));
    await waitFor(() => expect(confirmBox).toHaveBeenCalledTimes(1));
    await new Promise((r) => setTimeout(r, 10));
    if (ran === null) {
      expect(calls.map(([name]) => name)).toEqual(['save_launch', 'load_launch']);
      expect(currentConfig.value).toEqual(onDisk);
    } else {
      expect(calls.map(([name]) => name)).toEqual([
        'save_launch',
        'load_launch',
        'save_launch',
        'get_vantrel_script_path',
        'run_in_terminal',
      ]);
      expect(named(calls, 'run_in_terminal')[0].config).toMatchObject({ memory: ran });
    }
    expect(alertBox).not.toHaveBeenCalled();
  });
});

describe('showCommand', () => {
  it('shows the command line without saving first, and closes in every way', async () => {
    const calls = fakeShell(launcher);
    await openLaunch(calls, '/w', 'dev');
    updateConfig({ memory: '4g' });
    const { container } = render(ActionBar, { dockerStatus: stopped });
    const open = async () => {
      await fireEvent.click(button('Show Command'));
      await waitFor(() => expect(container.querySelector('.overlay')).not.toBeNull());
    };
    await open();
    expect(calls.map(([name]) => name)).toEqual(['get_vantrel_script_path', 'build_command_line']);
    expect(calls[1][1]).toEqual({
      scriptPath: '/opt/vantrel/vantrel.sh',
      workspace: '/w',
      launchName: 'dev',
      config: { ...defaultLaunchConfig(), memory: '4g' },
    });
    expect(container.querySelector('.dialog-header')!.textContent).toContain('Command Line');
    expect(container.querySelector('.dialog-body pre.command-text')!.textContent).toBe(launcher.build_command_line({}));

    // clicks inside the box keep it open
    await fireEvent.click(container.querySelector('.dialog-body')!);
    expect(container.querySelector('.overlay')).not.toBeNull();

    const closers: Array<() => Promise<unknown>> = [
      () => fireEvent.click(container.querySelector('.dialog-header .icon-btn')!),
      () => fireEvent.click(container.querySelector('.dialog-footer button:last-child')!),
      () => fireEvent.click(container.querySelector('.overlay')!),
      () => fireEvent.keyDown(window, { key: 'Escape' }),
    ];
    for (const close of closers) {
      await close();
      expect(container.querySelector('.overlay')).toBeNull();
      await open();
    }
  });

  it.each([
    ['get_vantrel_script_path', noScript],
    ['build_command_line', 'invalid args `config` for command `build_command_line`: missing field'],
  ])('alerts when %s fails and opens no dialog', async (command, message) => {
    fakeShell({ ...launcher, [command]: fail(message) });
    const { container } = render(ActionBar, { dockerStatus: running });
    await fireEvent.click(button('Show Command'));
    await waitFor(() => expect(alertBox).toHaveBeenCalledWith(`Error: ${message}`));
    expect(container.querySelector('.overlay')).toBeNull();
  });

  it('shows no command for a launch that could not be loaded', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls = fakeShell({ ...launcher, load_launch: fail('Launch file is too large') });
    await openLaunch(calls, '/w', 'dev');
    const { container } = render(ActionBar, { dockerStatus: running });
    await fireEvent.click(button('Show Command'));
    await waitFor(() => expect(alertBox).toHaveBeenCalledWith('Error: Launch file is too large'));
    expect(calls).toEqual([]);
    expect(container.querySelector('.overlay')).toBeNull();
  });
});
