// The scripts the native shell injects into every page, run in jsdom
// against a stand-in for WebKit's message handler.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import bridgeScript from '../../src/shell/scripts/bridge.js?raw';
import dialogScript from '../../src/shell/scripts/dialog.js?raw';
import openLinksScript from '../../src/shell/scripts/open_links.js?raw';

type Posted = { cmd: string; args: unknown };

let posted: Posted[];
let answer: (message: Posted) => unknown;

const handler = {
  postMessage: (text: string): Promise<unknown> => {
    const message = JSON.parse(text) as Posted;
    posted.push(message);
    return Promise.resolve(JSON.stringify(answer(message)));
  },
};
const answerAtOnce = handler.postMessage;

// Once, as the shell does at document start: the client cannot be removed.
beforeAll(() => {
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { vantrel: handler } };
  for (const script of [bridgeScript, dialogScript, openLinksScript]) new Function(script)();
});

beforeEach(() => {
  posted = [];
  answer = () => ({ ok: true, value: null });
  handler.postMessage = answerAtOnce;
});

afterEach(() => {
  document.body.innerHTML = '';
});

describe('injected bridge client', () => {
  it('posts the call as JSON and resolves with the answer value', async () => {
    answer = () => ({ ok: true, value: { workspaces: [], lastUsed: '' } });
    await expect(window.__VANTREL__!.invoke('load_workspaces', {})).resolves.toEqual({ workspaces: [], lastUsed: '' });
    expect(posted).toEqual([{ cmd: 'load_workspaces', args: {} }]);
  });

  it('rejects with the error string itself', async () => {
    answer = () => ({ ok: false, error: 'Command nope not found' });
    await expect(window.__VANTREL__!.invoke('nope', {})).rejects.toBe('Command nope not found');
  });

  it('cannot be replaced by page code', () => {
    const client = window.__VANTREL__;
    expect(() => {
      (window as unknown as { __VANTREL__: unknown }).__VANTREL__ = { invoke: () => Promise.resolve('forged') };
    }).toThrow();
    expect(window.__VANTREL__).toBe(client);
  });
});

describe('dialog script', () => {
  it('routes alert to a message box without waiting for it', () => {
    let closeBox: (v: unknown) => void = () => {};
    handler.postMessage = vi.fn((text: string) => {
      posted.push(JSON.parse(text));
      return new Promise((resolve) => (closeBox = resolve));
    });
    expect(window.alert('Saved')).toBeUndefined();
    expect(posted).toEqual([{ cmd: 'plugin:dialog|message', args: { message: 'Saved' } }]);
    closeBox(JSON.stringify({ ok: true, value: null }));
  });

  it('routes confirm to a confirmation box and answers asynchronously', async () => {
    answer = () => ({ ok: true, value: false });
    const result = window.confirm('Delete launch "a"?') as unknown as Promise<boolean>;
    expect(result).toBeInstanceOf(Promise);
    await expect(result).resolves.toBe(false);
    expect(posted).toEqual([{ cmd: 'plugin:dialog|confirm', args: { message: 'Delete launch "a"?' } }]);
  });
});

describe('external links script', () => {
  function click(html: string, selector: string) {
    document.body.innerHTML = html;
    const event = new MouseEvent('click', { bubbles: true, cancelable: true });
    document.querySelector(selector)!.dispatchEvent(event);
    return event.defaultPrevented;
  }

  it('opens a clicked _blank web, mail or telephone link with the system', () => {
    expect(click('<a href="https://example.com/docs" target="_blank"><span id="in">docs</span></a>', '#in')).toBe(true);
    expect(click('<a id="m" href="mailto:dev@example.com" target="_blank">mail</a>', '#m')).toBe(true);
    expect(posted).toEqual([
      { cmd: 'plugin:shell|open', args: { path: 'https://example.com/docs' } },
      { cmd: 'plugin:shell|open', args: { path: 'mailto:dev@example.com' } },
    ]);
  });

  it('leaves other links alone', () => {
    expect(click('<a id="a" href="https://example.com/">same window</a>', '#a')).toBe(false);
    expect(click('<a id="b" href="file:///etc/passwd" target="_blank">file</a>', '#b')).toBe(false);
    expect(posted).toEqual([]);
  });
});
