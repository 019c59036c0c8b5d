import { describe, expect, it } from 'vitest';
import { isolate } from './bidi';

// Marks the invisible controls, so that a failure shows where they are.
const shown = (text: string) =>
  text.replace(/[\u2066-\u2069\u202a-\u202e]/gu, (c) => `<${c.codePointAt(0)!.toString(16)}>`);

describe('isolate', () => {
  it.each([
    ['default', 'default'],
    ['feat 2 (old)', 'feat 2 (old)'],
    ['café ☕ 🚀', 'café ☕ 🚀'],
    ['', ''],
  ])('leaves left-to-right text %j unchanged', (text, expected) => {
    expect(isolate(text)).toBe(expected);
  });

  it.each([
    ['a Hebrew name', 'hebrew-שלום', '<2068>hebrew-שלום<2069>'],
    ['an Arabic name', 'مرحبا', '<2068>مرحبا<2069>'],
    ['a name wrapped in an override', '\u202Eevil-rtl\u202C', '<2068><202e>evil-rtl<202c><2069>'],
    ['an override left open', '\u202Eevil-rtl', '<2068><202e>evil-rtl<2069>'],
    ['an isolate left open', 'a\u2067b', '<2068>a<2067>b<2069><2069>'],
    ['a closed isolate', 'a\u2067b\u2069c', '<2068>a<2067>b<2069>c<2069>'],
    ['a stray end of isolate', '\u2069\u202Eevil', '<2068><2068><2069><202e>evil<2069>'],
    ['a stray end after a closed isolate', '\u2066x\u2069\u2069y', '<2068><2068><2066>x<2069><2069>y<2069>'],
  ])('isolates %s', (_, text, expected) => {
    expect(shown(isolate(text))).toBe(expected);
  });
});
