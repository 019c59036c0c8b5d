import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import ActionBar from './ActionBar.svelte';
import ClearCacheDialog from './ClearCacheDialog.svelte';
import CommandLineDialog from './CommandLineDialog.svelte';
import { fail, fakeShell } from '../../test/fake_shell';
import { pageClasses } from '../../test/page_classes';

const writeText = vi.fn<(text: string) => Promise<void>>();

beforeEach(() => {
  writeText.mockReset();
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('CommandLineDialog', () => {
  it('copies the command and reads "Copied!" for 2,000 ms', async () => {
    vi.useFakeTimers();
    writeText.mockResolvedValue(undefined);
    render(CommandLineDialog, { command: "bash vantrel.sh --path '/w x'", onclose: () => {} });
    const copy = screen.getByRole('button', { name: 'Copy to clipboard' });
    expect(copy.className).toBe('primary');
    await fireEvent.click(copy);
    await vi.advanceTimersByTimeAsync(0);
    expect(writeText).toHaveBeenCalledWith("bash vantrel.sh --path '/w x'");
    expect(copy.textContent).toBe('Copied!');
    await vi.advanceTimersByTimeAsync(1999);
    expect(copy.textContent).toBe('Copied!');
    await vi.advanceTimersByTimeAsync(1);
    expect(copy.textContent).toBe('Copy to clipboard');
  });

  it('shows nothing when the clipboard refuses', async () => {
    writeText.mockRejectedValue(new Error('denied'));
    render(CommandLineDialog, { command: 'x', onclose: () => {} });
    const copy = screen.getByRole('button', { name: 'Copy to clipboard' });
    await fireEvent.click(copy);
    await new Promise((r) => setTimeout(r, 10));
    expect(copy.textContent).toBe('Copy to clipboard');
  });
});

describe('ClearCacheDialog', () => {
  const cleanButton = (container: HTMLElement) =>
    container.querySelector('.dialog-footer .danger') as HTMLButtonElement;

  it('starts cleared and names the run after the global flag', async () => {
    fakeShell({});
    const { container } = render(ClearCacheDialog, { onclose: () => {} });
    expect(container.querySelector('.dialog-header')!.textContent).toContain('Clear Cache');
    expect(container.querySelector('.dialog-body p')!.textContent).toBe(
      'Remove Docker volumes and cached data for this workspace.',
    );
    const box = screen.getByRole('checkbox', { name: 'Clear all workspaces (global)' }) as HTMLInputElement;
    expect(box.checked).toBe(false);
    expect(box.closest('label')!.className).toBe('mt-8');
    expect(cleanButton(container).textContent).toBe('Clear');
    await fireEvent.click(box);
    expect(cleanButton(container).textContent).toBe('Clear All');
    expect(container.querySelector('.result')).toBeNull();
  });

  it.each([
    [
      'the launcher output',
      false,
      () => 'Removed volume vantrel-cache\n',
      'result success mt-8',
      'Removed volume vantrel-cache\n',
    ],
    ['a fixed text for empty output', true, () => '', 'result success mt-8', 'Cache cleared successfully.'],
    ['a failed run', false, fail('Clean failed: exit status 1'), 'result error mt-8', 'Clean failed: exit status 1'],
  ])('shows %s (global %s)', async (_, global, runClean, classes, text) => {
    const calls = fakeShell({ get_vantrel_script_path: () => '/opt/v/vantrel.sh', run_clean: runClean });
    const { container } = render(ClearCacheDialog, { onclose: () => {} });
    if (global) await fireEvent.click(screen.getByRole('checkbox'));
    await fireEvent.click(cleanButton(container));
    await waitFor(() => expect(container.querySelector('.result')).not.toBeNull());
    expect(calls).toEqual([
      ['get_vantrel_script_path', {}],
      ['run_clean', { scriptPath: '/opt/v/vantrel.sh', global }],
    ]);
    const result = container.querySelector('.result')!;
    expect(pageClasses(result)).toBe(classes);
    expect(result.textContent).toBe(text);
    expect(container.querySelectorAll('.result')).toHaveLength(1);
    expect(cleanButton(container).disabled).toBe(false);
  });

  it('puts a missing launcher into the error box and can run again', async () => {
    let script = fail('Could not find vantrel launcher script');
    fakeShell({ get_vantrel_script_path: () => script(), run_clean: () => 'done' });
    const { container } = render(ClearCacheDialog, { onclose: () => {} });
    await fireEvent.click(cleanButton(container));
    await waitFor(() =>
      expect(container.querySelector('.result.error')!.textContent).toBe('Could not find vantrel launcher script'),
    );
    script = () => '/v.sh' as never;
    await fireEvent.click(cleanButton(container));
    await waitFor(() => expect(container.querySelector('.result.success')!.textContent).toBe('done'));
    expect(container.querySelector('.result.error')).toBeNull();
  });

  it('is busy while cleaning, closes on Escape all the same, and opens fresh', async () => {
    let finish: (output: string) => void = () => {};
    const calls = fakeShell({
      get_vantrel_script_path: () => '/v.sh',
      run_clean: () => new Promise<string>((resolve) => (finish = resolve)),
    });
    const { container } = render(ActionBar, { dockerStatus: { running: true, engine: 'docker', version: '1' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Clear Cache' }));
    await fireEvent.click(screen.getByRole('checkbox'));
    await fireEvent.click(cleanButton(container));
    await waitFor(() => expect(calls).toHaveLength(2));
    expect(cleanButton(container).textContent).toBe('Clearing...');
    expect(cleanButton(container).disabled).toBe(true);
    // the flag may change while busy: it only renames the button
    await fireEvent.click(screen.getByRole('checkbox'));
    expect(cleanButton(container).textContent).toBe('Clearing...');

    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(container.querySelector('.overlay')).toBeNull();
    finish('late output');
    await new Promise((r) => setTimeout(r, 0));

    await fireEvent.click(screen.getByRole('button', { name: 'Clear Cache' }));
    expect(cleanButton(container).textContent).toBe('Clear');
    expect((screen.getByRole('checkbox') as HTMLInputElement).checked).toBe(false);
    expect(container.querySelector('.result')).toBeNull();
  });

  it.each([
    ['close button', (c: HTMLElement) => c.querySelector('.dialog-header .icon-btn')!],
    ['Close', (c: HTMLElement) => c.querySelector('.dialog-footer button:last-child')!],
    ['overlay', (c: HTMLElement) => c.querySelector('.overlay')!],
  ])('closes by the %s but not by clicks inside', async (_, target) => {
    fakeShell({});
    const onclose = vi.fn();
    const { container } = render(ClearCacheDialog, { onclose });
    await fireEvent.click(container.querySelector('.dialog-body p')!);
    await fireEvent.click(container.querySelector('.dialog')!);
    expect(onclose).not.toHaveBeenCalled();
    await fireEvent.click(target(container));
    expect(onclose).toHaveBeenCalledTimes(1);
  });

  it('stays open when a press in the box ends on the overlay', async () => {
    fakeShell({});
    const onclose = vi.fn();
    const { container } = render(ClearCacheDialog, { onclose });
    const overlay = container.querySelector('.overlay')!;
    // a drag that selects text from inside the box to beyond its edge
    await fireEvent.mouseDown(container.querySelector('.dialog-body p')!);
    await fireEvent.click(overlay);
    expect(onclose).not.toHaveBeenCalled();
    await fireEvent.mouseDown(overlay);
    await fireEvent.click(overlay);
    expect(onclose).toHaveBeenCalledTimes(1);
  });
});

describe('dialogs and the keyboard', () => {
  const running = { running: true, engine: 'docker', version: '1' };
  const launcher = {
    get_vantrel_script_path: () => '/v.sh',
    build_command_line: () => 'bash /v.sh --path /w',
  };
  const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
  const key = (key: string, shiftKey = false) => fireEvent.keyDown(document.activeElement!, { key, shiftKey });

  it.each([
    [
      'Clear Cache',
      'checkbox',
      'Clear all workspaces (global)',
      ['Close', 'Clear all workspaces (global)', 'Clear', 'Close'],
    ],
    ['Show Command', 'button', 'Copy to clipboard', ['Close', 'Copy to clipboard', 'Close']],
  ])('%s: focus goes in, Tab and Shift+Tab wrap inside, focus comes back', async (opener, role, first, stops) => {
    fakeShell(launcher);
    const { container } = render(ActionBar, { dockerStatus: running });
    button(opener).focus();
    await fireEvent.click(button(opener));
    await waitFor(() => expect(container.querySelector('.dialog')).not.toBeNull());
    expect(document.activeElement).toBe(screen.getByRole(role, { name: first }));

    const dialog = container.querySelector('.dialog') as HTMLElement;
    const names = [...dialog.querySelectorAll('button, input')].map(
      (e) => e.getAttribute('aria-label') ?? e.closest('label')?.textContent?.trim() ?? e.textContent,
    );
    expect(names).toEqual(stops);
    const controls = [...dialog.querySelectorAll<HTMLElement>('button, input')];
    controls.at(-1)!.focus();
    await key('Tab');
    expect(document.activeElement).toBe(controls[0]);
    await key('Tab', true);
    expect(document.activeElement).toBe(controls.at(-1));
    // focus that lands behind the overlay is brought back
    button('Rebuild').focus();
    expect(dialog.contains(document.activeElement)).toBe(true);

    await key('Escape');
    expect(container.querySelector('.overlay')).toBeNull();
    expect(document.activeElement).toBe(button(opener));
  });

  it('opens one modal at a time, also when an answer comes late', async () => {
    let answer: (text: string) => void = () => {};
    const calls = fakeShell({
      ...launcher,
      build_command_line: () => new Promise<string>((resolve) => (answer = resolve)),
    });
    const alertBox = vi.fn();
    vi.stubGlobal('alert', alertBox);
    const { container } = render(ActionBar, { dockerStatus: running });
    await fireEvent.click(button('Show Command'));
    await waitFor(() => expect(calls.map(([name]) => name)).toContain('build_command_line'));
    await fireEvent.click(button('Clear Cache'));
    answer('bash /v.sh');
    await new Promise((r) => setTimeout(r, 0));
    expect(container.querySelectorAll('.overlay')).toHaveLength(1);
    expect(screen.getByRole('dialog').getAttribute('aria-label')).toBe('Clear Cache');
    // what is behind cannot open another
    calls.length = 0;
    await fireEvent.click(button('Show Command'));
    await new Promise((r) => setTimeout(r, 0));
    expect(calls).toEqual([]);
    expect(container.querySelectorAll('.overlay')).toHaveLength(1);
    await key('Escape');
    expect(container.querySelectorAll('.overlay')).toHaveLength(0);
    expect(alertBox).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });
});
