import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, openDialog, setWindowTitle } from './bridge';

afterEach(() => {
  delete window.__VANTREL__;
});

describe('bridge', () => {
  it('hands the name and argument object to the shell client', async () => {
    const client = { invoke: vi.fn().mockResolvedValue({ running: true }) };
    window.__VANTREL__ = client;
    await expect(invoke('check_docker_status')).resolves.toEqual({ running: true });
    await invoke('load_launch', { workspace: '/w', name: 'a', shared: false });
    expect(client.invoke.mock.calls).toEqual([
      ['check_docker_status', {}],
      ['load_launch', { workspace: '/w', name: 'a', shared: false }],
    ]);
  });

  it('rejects with the error string itself', async () => {
    window.__VANTREL__ = { invoke: vi.fn().mockRejectedValue("Launch 'a' already exists") };
    await expect(invoke('rename_launch')).rejects.toBe("Launch 'a' already exists");
  });

  it('rejects when the page runs outside the shell', async () => {
    await expect(invoke('get_initial_workspace')).rejects.toMatch(/not available/);
  });

  it('retitles the window and opens pickers through the shell components', async () => {
    const client = { invoke: vi.fn().mockResolvedValue(null) };
    window.__VANTREL__ = client;
    await setWindowTitle('shop: default - Vantrel');
    await openDialog({ directory: true, multiple: false });
    expect(client.invoke.mock.calls).toEqual([
      ['plugin:window|set_title', { label: 'main', value: 'shop: default - Vantrel' }],
      ['plugin:dialog|open', { options: { directory: true, multiple: false } }],
    ]);
  });
});
