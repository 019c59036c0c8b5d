import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/svelte';
import { fakeShell, named, resetStores, type Handler } from '../test/fake_shell';
import { pageClasses } from '../test/page_classes';
import { launchConfigDefaults } from './lib/launch_defaults';
import * as ws from './stores/workspaces';
import * as launches from './stores/launches';
import App from './App.svelte';

// The form and the footer are tested on their own; here they only show
// where they sit and what App gives them.
vi.mock('./components/ConfigForm.svelte', async () => ({
  default: (await import('../test/EmptyProbe.svelte')).default,
}));
vi.mock('./components/ActionBar.svelte', async () => ({
  default: (await import('../test/FooterProbe.svelte')).default,
}));
vi.mock('./components/StatusBar.svelte', async () => ({
  default: (await import('../test/FooterProbe.svelte')).default,
}));

beforeEach(resetStores);
afterEach(() => {
  cleanup();
  delete window.__VANTREL__;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const running = { running: true, engine: 'docker', version: '27.1' };

function backEnd(overrides: Record<string, Handler> = {}) {
  return fakeShell({
    get_vantrel_version: () => '1.4.0',
    check_docker_status: () => running,
    load_workspaces: () => ({ workspaces: [{ path: '/home/u/shop', displayName: '' }], lastUsed: '/home/u/shop' }),
    get_initial_workspace: () => '',
    discover_profiles: () => [],
    list_launches: () => [
      { name: 'default', shared: false },
      { name: 'ci', shared: true },
    ],
    load_launch: () => ({ ...launchConfigDefaults }),
    save_workspaces: () => null,
    'plugin:window|set_title': () => null,
    ...overrides,
  });
}
const titles = (calls: ReturnType<typeof backEnd>) => named(calls, 'plugin:window|set_title').map((a) => a.value);

describe('App start-up', () => {
  it('runs the start-up calls in order, then shows the main layout without retitling', async () => {
    const calls = backEnd();
    const { container } = render(App);
    expect(pageClasses(screen.getByText('Loading...'))).toBe('loading');
    await waitFor(() => expect(container.querySelector('.app-layout')).not.toBeNull());
    expect(calls.map(([name]) => name)).toEqual([
      'get_vantrel_version',
      'check_docker_status',
      'load_workspaces',
      'get_initial_workspace',
      'discover_profiles',
      'list_launches',
      'load_launch',
    ]);
    expect(titles(calls)).toEqual([]);
    const header = container.querySelector('.header')!;
    expect(header.querySelector('.header-fields .workspace-bar + .launch-bar')).not.toBeNull();
    expect(header.querySelector('.header-brand img.header-logo')?.getAttribute('src')).toBe('/logo.png');
    expect(header.querySelector('.header-brand img')?.getAttribute('alt')).toBe('Vantrel');
    expect(header.querySelector('.header-brand-name')?.textContent).toBe('Vantrel');
    expect(container.querySelector('.content > .empty-probe')).not.toBeNull();
    const footer = [...container.querySelectorAll('.footer > .footer-probe')];
    expect(footer.map((p) => [p.getAttribute('data-running'), p.getAttribute('data-version')])).toEqual([
      ['true', ''],
      ['true', '1.4.0'],
    ]);
  });

  it.each([
    ['no start-up workspace and no last used one', ''],
    ['an unreadable workspace list', 'fail'],
  ])('shows the welcome screen with %s', async (_, lastUsed) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls = backEnd({
      load_workspaces: () => {
        if (lastUsed === 'fail') throw 'expected value at line 1 column 1';
        return { workspaces: [], lastUsed };
      },
    });
    const { container } = render(App);
    await waitFor(() => expect(container.querySelector('.welcome')).not.toBeNull());
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Vantrel');
    expect(screen.getByText('Select a workspace directory to get started.')).toBeTruthy();
    expect(named(calls, 'list_launches')).toEqual([]);
  });

  it('goes on with "unknown" and not running when the version and the status cannot be had', async () => {
    backEnd({
      get_vantrel_version: () => {
        throw 'boom';
      },
      check_docker_status: () => {
        throw 'boom';
      },
    });
    const { container } = render(App);
    await waitFor(() => expect(container.querySelector('.footer-probe[data-version]')).not.toBeNull());
    const status = container.querySelectorAll('.footer-probe')[1];
    expect(status.getAttribute('data-version')).toBe('unknown');
    expect(status.getAttribute('data-running')).toBe('false');
  });
});

describe('App after start-up', () => {
  it('leaves the welcome screen for a chosen workspace, loads its launches and retitles', async () => {
    const calls = backEnd({
      load_workspaces: () => ({ workspaces: [], lastUsed: '' }),
      'plugin:dialog|open': () => '/home/u/shop',
      validate_workspace_path: () => true,
    });
    const { container } = render(App);
    const browse = await screen.findByText('Browse...');
    expect(browse.className).toBe('primary');
    browse.click();
    await waitFor(() => expect(titles(calls)).toContain('shop: default - Vantrel'));
    expect(container.querySelector('.welcome')).toBeNull();
    expect(container.querySelector('.app-layout')).not.toBeNull();
    expect(named(calls, 'plugin:dialog|open')).toEqual([
      { options: { directory: true, multiple: false, title: 'Select workspace folder' } },
    ]);
    expect(named(calls, 'list_launches')).toEqual([{ workspace: '/home/u/shop' }]);
  });

  it('retitles on display-name and launch changes, ignoring a failed title request', async () => {
    const calls = backEnd({
      'plugin:window|set_title': () => {
        throw 'not allowed';
      },
    });
    const { container } = render(App);
    await waitFor(() => expect(container.querySelector('.app-layout')).not.toBeNull());
    ws.currentDisplayName.set('Shop');
    launches.currentLaunchName.set('ci');
    expect(titles(calls)).toEqual(['Shop: default - Vantrel', 'Shop: ci - Vantrel']);
  });

  it('polls the engine status every 30 s, keeps the last status on failure, and stops when gone', async () => {
    vi.useFakeTimers();
    let answer: () => unknown = () => ({ running: false, engine: '', version: '' });
    const calls = backEnd({ check_docker_status: () => answer() });
    const { container, unmount } = render(App);
    await vi.advanceTimersByTimeAsync(0);
    const bar = () => container.querySelectorAll('.footer-probe')[1];
    expect(bar().getAttribute('data-running')).toBe('false');
    answer = () => running;
    await vi.advanceTimersByTimeAsync(29_999);
    expect(named(calls, 'check_docker_status')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(named(calls, 'check_docker_status')).toHaveLength(2);
    expect(bar().getAttribute('data-running')).toBe('true');
    answer = () => {
      throw 'probe failed';
    };
    await vi.advanceTimersByTimeAsync(30_000);
    expect(named(calls, 'check_docker_status')).toHaveLength(3);
    expect(bar().getAttribute('data-running')).toBe('true');
    unmount();
    await vi.advanceTimersByTimeAsync(90_000);
    expect(named(calls, 'check_docker_status')).toHaveLength(3);
  });
});
