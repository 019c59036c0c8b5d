import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import { fakeShell, named, resetStores } from '../../test/fake_shell';
import * as ws from '../stores/workspaces';
import WorkspaceBar from './WorkspaceBar.svelte';

beforeEach(resetStores);
afterEach(() => {
  cleanup();
  delete window.__VANTREL__;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function shell(picked: string | null = null) {
  return fakeShell({
    'plugin:dialog|open': () => picked,
    save_workspaces: () => null,
    discover_profiles: () => [],
  });
}

function open(list: Array<[string, string]>, current: string) {
  ws.workspaceList.set(list.map(([path, displayName]) => ({ path, displayName })));
  ws.currentWorkspace.set(current);
  ws.currentDisplayName.set(list.find(([p]) => p === current)?.[1] ?? '');
  return render(WorkspaceBar);
}

describe('WorkspaceBar', () => {
  it('shows the open workspace read-only with its labels, and no recents toggle for one workspace', () => {
    shell();
    const { container, getByText } = open([['/home/u/shop', 'Shop']], '/home/u/shop');
    const [path, name] = container.querySelectorAll('input');
    expect(path.value).toBe('/home/u/shop');
    expect(path.readOnly).toBe(true);
    expect(path.getAttribute('data-tooltip')).toBe('Workspace directory');
    expect(name.value).toBe('Shop');
    expect(name.placeholder).toBe('Display name (optional)');
    expect([...container.querySelectorAll('.label')].map((l) => l.textContent)).toEqual(['Workspace', 'Name']);
    expect(getByText('Browse').tagName).toBe('BUTTON');
    expect(container.querySelector('.recents-wrapper')).toBeNull();
  });

  it('lists the recent workspaces, marks the open one, and opens a chosen one', async () => {
    const calls = shell();
    const { container, getByText } = open(
      [
        ['/home/u/shop', ''],
        ['C:\\work\\api', 'API'],
        ['/srv/trailing/', ''],
      ],
      '/home/u/shop',
    );
    await fireEvent.click(getByText('▾'));
    const items = [...container.querySelectorAll('.recents-dropdown .recent-item')];
    expect(
      items.map((i) => [i.querySelector('.recent-name')?.textContent, i.querySelector('.recent-path')?.textContent]),
    ).toEqual([
      ['shop', '/home/u/shop'],
      ['API', 'C:\\work\\api'],
      ['', '/srv/trailing/'],
    ]);
    expect(items.map((i) => i.classList.contains('active'))).toEqual([true, false, false]);
    await fireEvent.click(items[1]);
    expect(container.querySelector('.recents-dropdown')).toBeNull();
    await vi.waitFor(() => expect(ws.currentWorkspace.value).toBe('C:\\work\\api'));
    expect(ws.currentDisplayName.value).toBe('API');
    expect(named(calls, 'save_workspaces')).toEqual([]);
    expect(ws.workspaceList.value.map((w) => w.path)).toEqual(['/home/u/shop', 'C:\\work\\api', '/srv/trailing/']);
  });

  it('closes the dropdown on a click outside it and on the toggle, not on a click inside', async () => {
    shell();
    const { container, getByText } = open(
      [
        ['/a', ''],
        ['/b', ''],
      ],
      '/a',
    );
    const dropdown = () => container.querySelector('.recents-dropdown');
    await fireEvent.click(getByText('▾'));
    await fireEvent.click(dropdown()!);
    expect(dropdown()).not.toBeNull();
    await fireEvent.click(document.body);
    expect(dropdown()).toBeNull();
    await fireEvent.click(getByText('▾'));
    await fireEvent.click(getByText('▾'));
    expect(dropdown()).toBeNull();
  });

  it('closes the dropdown by keyboard, handing focus back to the toggle, and isolates names and paths', async () => {
    shell();
    const { container, getByText } = open(
      [
        ['/a', 'שלום'],
        ['/srv/\u202Eevil', ''],
      ],
      '/a',
    );
    const dropdown = () => container.querySelector('.recents-dropdown');
    const toggle = getByText('▾');
    toggle.focus();
    await fireEvent.click(toggle);
    const items = [...container.querySelectorAll<HTMLElement>('.recent-item')];
    // every name and path stands in an isolate of its own
    expect(items.flatMap((i) => [...i.querySelectorAll('span > bdi')].map((b) => b.textContent))).toEqual([
      'שלום',
      '/a',
      '\u202Eevil',
      '/srv/\u202Eevil',
    ]);
    items[1].focus();
    await fireEvent.keyDown(items[1], { key: 'Escape' });
    expect(dropdown()).toBeNull();
    expect(document.activeElement).toBe(toggle);
    // Escape with the list shut is left to others
    const passed = fireEvent.keyDown(toggle, { key: 'Escape' });
    expect(await passed).toBe(true);
    // Tab out of the open list closes it; the pointer's focus does not
    await fireEvent.click(toggle);
    await fireEvent.keyDown(toggle, { key: 'Tab' });
    container.querySelector<HTMLElement>('input[placeholder]')!.focus();
    await tick();
    expect(dropdown()).toBeNull();
    await fireEvent.click(toggle);
    await fireEvent.pointerDown(container.querySelector('input')!);
    container.querySelector<HTMLElement>('input')!.focus();
    await tick();
    expect(dropdown()).not.toBeNull();
  });

  it('adds a browsed folder, keeping its display name, and ignores a cancelled picker or a missing folder', async () => {
    let picked: string | null = null;
    const calls = fakeShell({
      'plugin:dialog|open': () => picked,
      validate_workspace_path: (a) => a.path !== '/gone',
      save_workspaces: () => null,
      discover_profiles: () => [],
    });
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const { getByText } = open(
      [
        ['/a', ''],
        ['/b', 'Bee'],
      ],
      '/a',
    );
    await fireEvent.click(getByText('Browse'));
    await vi.waitFor(() => expect(named(calls, 'plugin:dialog|open')).toHaveLength(1));
    // it starts in the open workspace
    expect(named(calls, 'plugin:dialog|open')[0]).toEqual({
      options: { directory: true, multiple: false, title: 'Select workspace folder', defaultPath: '/a' },
    });
    expect(named(calls, 'save_workspaces')).toEqual([]);
    // a folder that no longer exists is not opened (that would create it)
    picked = '/gone';
    await fireEvent.click(getByText('Browse'));
    await vi.waitFor(() => expect(alert).toHaveBeenCalledWith('Folder not found: /gone'));
    expect(named(calls, 'save_workspaces')).toEqual([]);
    expect(ws.currentWorkspace.value).toBe('/a');
    picked = '/b';
    await fireEvent.click(getByText('Browse'));
    await vi.waitFor(() => expect(ws.currentWorkspace.value).toBe('/b'));
    expect(named(calls, 'save_workspaces')).toEqual([
      {
        data: {
          workspaces: [
            { path: '/b', displayName: 'Bee' },
            { path: '/a', displayName: '' },
          ],
          lastUsed: '/b',
        },
      },
    ]);
  });

  it('stores a typed display name 500 ms after the last keystroke, blanks included', async () => {
    vi.useFakeTimers();
    const calls = shell();
    const { container } = open([['/a', '']], '/a');
    const name = container.querySelectorAll('input')[1];
    for (const text of [' ', ' S', ' Sh ']) {
      await fireEvent.input(name, { target: { value: text } });
      await vi.advanceTimersByTimeAsync(200);
    }
    expect(named(calls, 'save_workspaces')).toEqual([]);
    await vi.advanceTimersByTimeAsync(300);
    expect(named(calls, 'save_workspaces')).toEqual([
      { data: { workspaces: [{ path: '/a', displayName: ' Sh ' }], lastUsed: '/a' } },
    ]);
    expect(ws.currentDisplayName.value).toBe(' Sh ');
    expect(name.value).toBe(' Sh ');
  });

  it('gives a name typed just before a workspace switch to the workspace it was typed for', async () => {
    vi.useFakeTimers();
    const calls = shell();
    const { container } = open(
      [
        ['/a', ''],
        ['/b', 'Bee'],
      ],
      '/a',
    );
    const name = container.querySelectorAll('input')[1];
    await fireEvent.input(name, { target: { value: 'Ay' } });
    await ws.selectWorkspace('/b');
    expect(name.value).toBe('Bee');
    await vi.advanceTimersByTimeAsync(500);
    expect(ws.currentDisplayName.value).toBe('Bee');
    expect(named(calls, 'save_workspaces')).toEqual([
      {
        data: {
          workspaces: [
            { path: '/a', displayName: 'Ay' },
            { path: '/b', displayName: 'Bee' },
          ],
          lastUsed: '/b',
        },
      },
    ]);
  });

  it('puts the stored name back over typed text at every notification, an unchanged name too', async () => {
    shell();
    const { container } = open([['/a', 'Shop']], '/a');
    const name = container.querySelectorAll('input')[1];
    await fireEvent.input(name, { target: { value: 'Sho' } });
    ws.currentDisplayName.set('Shop');
    await tick();
    expect(name.value).toBe('Shop');
  });
});
