import { afterEach, beforeEach, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { fakeShell, named, resetStores } from '../../test/fake_shell';
import * as ws from '../stores/workspaces';
import Welcome from './Welcome.svelte';

beforeEach(resetStores);
afterEach(() => {
  cleanup();
  delete window.__VANTREL__;
});

it('offers Browse..., which adds and opens the chosen folder', async () => {
  const calls = fakeShell({
    'plugin:dialog|open': () => '/home/u/shop',
    validate_workspace_path: () => true,
    save_workspaces: () => null,
    discover_profiles: () => [],
  });
  const { container, getByText } = render(Welcome);
  const content = container.querySelector('.welcome > .welcome-content')!;
  expect([...content.children].map((e) => [e.tagName, e.textContent])).toEqual([
    ['H1', 'Vantrel'],
    ['P', 'Select a workspace directory to get started.'],
    ['BUTTON', 'Browse...'],
  ]);
  await fireEvent.click(getByText('Browse...'));
  await new Promise((r) => setTimeout(r, 0));
  // no workspace is open yet: the shell starts the picker in the home folder
  expect(named(calls, 'plugin:dialog|open')).toEqual([
    { options: { directory: true, multiple: false, title: 'Select workspace folder' } },
  ]);
  expect(ws.currentWorkspace.value).toBe('/home/u/shop');
  expect(ws.workspaceList.value).toEqual([{ path: '/home/u/shop', displayName: '' }]);
});
