import { describe, expect, it } from 'vitest';
import { windowTitle } from './window_title';

describe('windowTitle', () => {
  it.each([
    ['/home/u/shop', '', 'default', 'shop: default - Vantrel'],
    ['C:\\work\\shop', '', 'dev', 'shop: dev - Vantrel'],
    ['/home/u/shop/', '', 'default', '/home/u/shop/: default - Vantrel'],
    ['/home/u/shop', 'Shop front', 'default', 'Shop front: default - Vantrel'],
    ['/home/u/shop', '  ', 'a:b', '  : a:b - Vantrel'],
  ])('%s named %j with launch %s', (workspace, displayName, launch, title) => {
    expect(windowTitle(workspace, displayName, launch)).toBe(title);
  });

  it('isolates right-to-left names from each other and from its own words', () => {
    expect(windowTitle('/home/u/שלום', '', '\u202Eevil')).toBe('\u2068שלום\u2069: \u2068\u202Eevil\u2069 - Vantrel');
    expect(windowTitle('/w', 'חנות', 'default')).toBe('\u2068חנות\u2069: default - Vantrel');
  });

  it('gives no title while no workspace is open', () => {
    expect(windowTitle('', 'x', 'default')).toBeNull();
  });
});
