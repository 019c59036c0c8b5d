import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/svelte';
import App from './App.svelte';

afterEach(() => {
  cleanup();
  delete window.__VANTREL__;
});

function shell(workspace: string) {
  const calls: [string, unknown][] = [];
  window.__VANTREL__ = {
    invoke: vi.fn((name: string, args: unknown) => {
      calls.push([name, args]);
      return Promise.resolve(name === 'get_initial_workspace' ? workspace : null);
    }),
  };
  return calls;
}

describe('App scaffold', () => {
  it('shows the loading screen and retitles the window with the start-up workspace', async () => {
    const calls = shell('/home/u/shop');
    render(App);
    expect(screen.getByText('Loading...').className).toBe('loading');
    await waitFor(() => expect(calls.length).toBe(2));
    expect(calls).toEqual([
      ['get_initial_workspace', {}],
      ['plugin:window|set_title', { label: 'main', value: '/home/u/shop' }],
    ]);
  });

  it('keeps the title without a start-up workspace', async () => {
    const calls = shell('');
    render(App);
    await waitFor(() => expect(calls.length).toBe(1));
    await new Promise((r) => setTimeout(r, 10));
    expect(calls).toEqual([['get_initial_workspace', {}]]);
  });
});
