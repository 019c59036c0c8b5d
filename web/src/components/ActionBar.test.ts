import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import ActionBar from './ActionBar.svelte';
import { defaultLaunchConfig } from '../lib/launch_defaults';
import { currentWorkspace } from '../stores/workspaces';
import { currentConfig, currentLaunchName, currentShared, updateConfig } from '../stores/launches';
import { fail, fakeShell } from '../../test/fake_shell';

const running = { running: true, engine: 'docker', version: '27.0' };
const stopped = { running: false, engine: '', version: '' };
const noScript = 'Could not find vantrel launcher script';
const alertBox = vi.fn();

beforeEach(() => {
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
  vi.useRealTimers();
});

const launcher = {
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

  it.each([
    ['Ctrl', { ctrlKey: true }],
    ['Cmd', { metaKey: true }],
  ])('%s+Enter runs even while no engine is found, inside a text field too', async (_, modifier) => {
    const calls = fakeShell(launcher);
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
    fakeShell({ ...launcher, ...override });
    render(ActionBar, { dockerStatus: running });
    await fireEvent.click(button('▶ Run'));
    await waitFor(() => expect(alertBox).toHaveBeenCalledWith(message));
  });

  it('runs even when the save before it fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls = fakeShell({ ...launcher, save_launch: fail('disk full') });
    render(ActionBar, { dockerStatus: running });
    await fireEvent.click(button('▶ Run'));
    await waitFor(() => expect(calls.some(([name]) => name === 'run_in_terminal')).toBe(true));
    expect(console.error).toHaveBeenCalledWith('Failed to save launch:', 'disk full');
  });
});

describe('showCommand', () => {
  it('shows the command line without saving first, and closes in every way', async () => {
    const calls = fakeShell(launcher);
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
    expect(container.querySelector('.dialog-body pre.command-text')!.textContent).toBe(launcher.build_command_line());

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
});
