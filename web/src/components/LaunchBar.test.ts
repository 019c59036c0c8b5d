import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { fakeShell, named, resetStores, type Call } from '../../test/fake_shell';
import { launchConfigDefaults } from '../lib/launch_defaults';
import type { LaunchEntry } from '../lib/types';
import * as ws from '../stores/workspaces';
import * as launches from '../stores/launches';
import LaunchBar from './LaunchBar.svelte';

beforeEach(resetStores);
afterEach(() => {
  cleanup();
  delete window.__VANTREL__;
  vi.restoreAllMocks();
});

// A workspace "/w" whose launches live in `stored`; commands change it as
// the back end would, and refuse what the back end refuses.
let stored: LaunchEntry[];
let calls: Call[];
const sent = (name: string) => named(calls, name);
const settle = () => new Promise((r) => setTimeout(r, 0));

function open(list: LaunchEntry[], selected: LaunchEntry) {
  stored = [...list];
  calls = fakeShell({
    list_launches: () => [...stored],
    load_launch: () => ({ ...launchConfigDefaults }),
    save_launch: (a) => {
      if (!stored.some((l) => l.name === a.name && l.shared === a.shared))
        stored.push({ name: a.name as string, shared: a.shared as boolean });
      return null;
    },
    rename_launch: (a) => {
      if (a.newName === 'bad/name') throw 'Launch name contains invalid characters';
      stored = stored.map((l) =>
        l.name === a.oldName && l.shared === a.shared ? { ...l, name: a.newName as string } : l,
      );
      return null;
    },
    delete_launch: (a) => {
      stored = stored.filter((l) => !(l.name === a.name && l.shared === a.shared));
      return null;
    },
    move_launch: (a) => {
      if (stored.some((l) => l.name === a.name && l.shared === a.toShared))
        throw `Launch '${a.name}' already exists in shared launches`;
      stored = stored.map((l) =>
        l.name === a.name && l.shared === a.fromShared ? { ...l, shared: a.toShared as boolean } : l,
      );
      return null;
    },
  });
  ws.currentWorkspace.set('/w');
  launches.launchList.set([...list]);
  launches.currentLaunchName.set(selected.name);
  launches.currentShared.set(selected.shared);
  const view = render(LaunchBar);
  const select = () => view.container.querySelector('select') as HTMLSelectElement;
  const radios = () => [...view.container.querySelectorAll<HTMLInputElement>('input[type=radio]')];
  const hint = () => view.container.querySelector('.text-secondary')?.textContent;
  return { ...view, select, radios, hint };
}

const local = (name: string): LaunchEntry => ({ name, shared: false });
const shared = (name: string): LaunchEntry => ({ name, shared: true });

describe('LaunchBar selector and scope', () => {
  it('lists the launches with their scope, selects the current one, and switches on choice', async () => {
    const bar = open([local('default'), shared('a:b')], local('default'));
    const options = [...bar.select().options];
    expect(options.map((o) => [o.value, o.textContent])).toEqual([
      ['local:default', 'default (local)'],
      ['shared:a:b', 'a:b (shared)'],
    ]);
    expect(bar.select().value).toBe('local:default');
    expect(bar.radios().map((r) => r.checked)).toEqual([true, false]);
    expect(bar.radios().every((r) => r.name === 'scope')).toBe(true);
    expect(bar.hint()).toBe('Gitignored, may contain secrets');

    await fireEvent.change(bar.select(), { target: { value: 'shared:a:b' } });
    await settle();
    expect(sent('load_launch')).toEqual([{ workspace: '/w', name: 'a:b', shared: true }]);
    expect(bar.select().value).toBe('shared:a:b');
    expect(bar.radios().map((r) => r.checked)).toEqual([false, true]);
    expect(bar.hint()).toBe('Committed to git');
  });

  it('isolates a right-to-left name in its option and its confirmation, and keeps the plain name as value', async () => {
    const names = ['hebrew-שלום', '\u202Eevil-rtl'];
    const bar = open([shared(names[0]), local(names[1])], shared(names[0]));
    expect([...bar.select().options].map((o) => [o.value, o.textContent])).toEqual([
      [`shared:${names[0]}`, `\u2068${names[0]}\u2069 (shared)`],
      [`local:${names[1]}`, `\u2068${names[1]}\u2069 (local)`],
    ]);
    expect(bar.select().value).toBe(`shared:${names[0]}`);
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    await fireEvent.click(bar.getByRole('button', { name: 'Delete' }));
    await settle();
    expect(confirm).toHaveBeenCalledWith(`Delete launch "\u2068${names[0]}\u2069"?`);
  });

  it('selects nothing when the current launch is not listed', () => {
    const bar = open([local('default')], shared('default'));
    expect(bar.select().selectedIndex).toBe(-1);
  });

  it('moves the launch to the chosen scope, and only when the scope changes', async () => {
    const bar = open([local('default')], local('default'));
    await fireEvent.click(bar.radios()[0]);
    await settle();
    expect(sent('move_launch')).toEqual([]);
    await fireEvent.click(bar.radios()[1]);
    await settle();
    expect(sent('move_launch')).toEqual([{ workspace: '/w', name: 'default', fromShared: false, toShared: true }]);
    expect(bar.select().value).toBe('shared:default');
    expect(bar.hint()).toBe('Committed to git');
  });

  it('keeps the launch, the radios and the hint when a move is refused, and says why', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const bar = open([local('default'), shared('default')], local('default'));
    await fireEvent.click(bar.radios()[1]);
    await settle();
    expect(alert).toHaveBeenCalledWith("Launch 'default' already exists in shared launches");
    expect(bar.radios().map((r) => r.checked)).toEqual([true, false]);
    expect(bar.hint()).toBe('Gitignored, may contain secrets');
    expect(bar.select().value).toBe('local:default');
    expect(sent('list_launches')).toEqual([]);
  });
});

describe('LaunchBar New and Clone', () => {
  it.each([
    ['a trimmed name creates the launch in the current scope', '  ci  ', 'ci'],
    ['Cancel sends nothing', null, null],
    ['a blank answer sends nothing', '   ', null],
  ])('New: %s', async (_, answer, created) => {
    const prompt = vi.spyOn(window, 'prompt').mockReturnValue(answer);
    const bar = open([shared('default')], shared('default'));
    await fireEvent.click(bar.getByText('+'));
    await settle();
    expect(prompt).toHaveBeenCalledWith('New launch name:');
    const saves = sent('save_launch');
    if (created === null) return expect(saves).toEqual([]);
    expect(saves).toEqual([{ workspace: '/w', name: created, shared: true, config: { ...launchConfigDefaults } }]);
    expect(bar.select().value).toBe(`shared:${created}`);
  });

  it('Clone offers the name with -copy and saves the configuration as edited so far', async () => {
    const prompt = vi.spyOn(window, 'prompt').mockImplementation((_, text) => text ?? null);
    const bar = open([local('dev')], local('dev'));
    launches.currentConfig.set({ ...launchConfigDefaults, memory: '8g' });
    await fireEvent.click(bar.getByText('Clone'));
    await settle();
    expect(prompt).toHaveBeenCalledWith('Clone as:', 'dev-copy');
    expect(sent('save_launch')).toEqual([
      { workspace: '/w', name: 'dev-copy', shared: false, config: { ...launchConfigDefaults, memory: '8g' } },
    ]);
    expect(bar.select().value).toBe('local:dev-copy');
  });

  it.each([
    ['+', 'dev'],
    ['Clone', 'dev'],
  ])('%s refuses a name the scope already holds', async (button, answer) => {
    vi.spyOn(window, 'prompt').mockReturnValue(answer);
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const bar = open([local('dev'), shared('other')], local('dev'));
    await fireEvent.click(bar.getByText(button));
    await settle();
    expect(alert).toHaveBeenCalledWith("Launch 'dev' already exists");
    expect(sent('save_launch')).toEqual([]);
  });
});

describe('LaunchBar Rename and Delete', () => {
  async function startRename(bar: ReturnType<typeof open>) {
    await fireEvent.click(bar.getByText('Rename'));
    const field = bar.container.querySelector('input[type=text]') as HTMLInputElement;
    expect(bar.select()).toBeNull();
    return field;
  }

  it('opens the rename field focused with the cursor at the end, and renames on Enter', async () => {
    const bar = open([local('dev')], local('dev'));
    const field = await startRename(bar);
    expect(field.value).toBe('dev');
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([3, 3]);
    await fireEvent.input(field, { target: { value: ' web ' } });
    await fireEvent.keyDown(field, { key: 'Enter' });
    await fireEvent.blur(field);
    await settle();
    expect(sent('rename_launch')).toEqual([{ workspace: '/w', oldName: 'dev', newName: 'web', shared: false }]);
    expect(bar.select().value).toBe('local:web');
  });

  it.each([
    ['the same name', 'dev', 'Enter'],
    ['a blank text', '  ', 'Enter'],
    ['Escape', 'web', 'Escape'],
  ])('sends no rename for %s', async (_, text, key) => {
    const bar = open([local('dev')], local('dev'));
    const field = await startRename(bar);
    await fireEvent.input(field, { target: { value: text } });
    await fireEvent.keyDown(field, { key });
    await fireEvent.blur(field);
    await settle();
    expect(sent('rename_launch')).toEqual([]);
    expect(bar.select().value).toBe('local:dev');
  });

  it('renames when the field loses the focus, and keeps the old launch when the name is refused', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const bar = open([local('dev')], local('dev'));
    const field = await startRename(bar);
    await fireEvent.input(field, { target: { value: 'bad/name' } });
    await fireEvent.blur(field);
    await settle();
    expect(sent('rename_launch')).toHaveLength(1);
    expect(alert).toHaveBeenCalledWith('Launch name contains invalid characters');
    expect(bar.select().value).toBe('local:dev');
  });

  it('deletes after confirmation, falling back to a fresh local default when none is left', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    const bar = open([shared('only')], shared('only'));
    await fireEvent.click(bar.getByText('✕'));
    await settle();
    expect(confirm).toHaveBeenCalledWith('Delete launch "only"?');
    expect(sent('delete_launch')).toEqual([]);
    await fireEvent.click(bar.getByText('✕'));
    await settle();
    expect(sent('delete_launch')).toEqual([{ workspace: '/w', name: 'only', shared: true }]);
    expect(sent('save_launch')).toEqual([
      { workspace: '/w', name: 'default', shared: false, config: { ...launchConfigDefaults } },
    ]);
    expect(bar.select().value).toBe('local:default');
  });

  it('waits for an asynchronous confirmation, as the shell gives it', async () => {
    let answer: (ok: boolean) => void = () => {};
    vi.spyOn(window, 'confirm').mockImplementation(
      () => new Promise<boolean>((r) => (answer = r)) as unknown as boolean,
    );
    const bar = open([local('a'), local('b')], local('b'));
    await fireEvent.click(bar.getByText('✕'));
    await settle();
    expect(sent('delete_launch')).toEqual([]);
    answer(true);
    await settle();
    expect(sent('delete_launch')).toHaveLength(1);
    expect(bar.select().value).toBe('local:a');
  });

  it('carries the tooltips and texts of its buttons', () => {
    const bar = open([local('default')], local('default'));
    expect(bar.getByText('+').getAttribute('data-tooltip')).toBe('New launch');
    expect(bar.getByText('✕').getAttribute('data-tooltip')).toBe('Delete');
    expect(bar.getByText('✕').className).toBe('icon-btn danger');
    // symbol buttons are named in words
    expect(bar.getByRole('button', { name: 'New launch' }).textContent).toBe('+');
    expect(bar.getByRole('button', { name: 'Delete' }).textContent).toBe('✕');
    expect([...bar.container.querySelectorAll('.label')].map((l) => l.textContent)).toEqual(['Launch']);
    expect([...bar.container.querySelectorAll('label')].map((l) => l.textContent?.trim())).toEqual(['Local', 'Shared']);
  });
});
