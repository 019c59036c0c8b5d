// New, Clone, Rename and Move never replace a launch file that is on disk,
// also one written after the page listed the launches, or one whose name
// differs only in letter case: the user is told, and every file stays.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { eventually, launchPath, withApp } from './harness.mjs';

const planted = '# written by an editor\nmemory 12g\n';

// Answers the page's own prompt box with `name`, then clicks `button`.
const viaPrompt = (button, name) => async (page) => {
  page.once('dialog', (dialog) => dialog.accept(name));
  await page.getByRole('button', { name: button }).click();
};
const rename = (name) => async (page) => {
  await page.getByRole('button', { name: 'Rename' }).click();
  const field = page.locator('.launch-bar input[type=text]');
  await field.fill(name);
  await field.press('Enter');
};
const moveToShared = async (page) => {
  await page.getByRole('radio', { name: 'Shared' }).click();
};

const cases = [
  ["New under the name of the launch the window has loaded", null, viaPrompt('New launch', 'default'), "Launch 'default' already exists"],
  ["Clone under it", null, viaPrompt('Clone', 'default'), "Launch 'default' already exists"],
  ['New under a name written after the listing', ['ext', false], viaPrompt('New launch', 'ext'), "Launch 'ext' already exists"],
  ['Clone under a name written after the listing', ['ext', false], viaPrompt('Clone', 'ext'), "Launch 'ext' already exists"],
  ['New "Default" beside "default"', null, viaPrompt('New launch', 'Default'), "Launch 'Default' already exists"],
  ['Rename to a name that differs only in case', ['ext', false], rename('EXT'), "Launch 'EXT' already exists"],
  [
    'Move to a scope that holds the name in another case',
    ['DEFAULT', true],
    moveToShared,
    "Launch 'default' already exists in shared launches",
  ],
];

const filesIn = (workspace) =>
  [false, true].flatMap((shared) => {
    const folder = dirname(launchPath(workspace, 'x', shared));
    return existsSync(folder) ? readdirSync(folder).map((name) => `${shared ? 'shared' : 'local'}/${name}`) : [];
  });

// The cases follow one another in one window: each refusal leaves the page
// and the files as they were.
test('New, Clone, Rename and Move are refused and replace nothing', async () => {
  await withApp(
    ({ workspace }) => [workspace],
    async ({ page, server, sandbox, errors }) => {
      const own = launchPath(sandbox.workspace, 'default');
      await eventually(() => existsSync(own));
      await page.locator('.launch-bar select').waitFor();
      const ownBytes = readFileSync(own, 'utf8');

      for (const [what, plant, act, message] of cases) {
        // Behind the page's back, after it listed the launches.
        let other;
        if (plant) {
          other = launchPath(sandbox.workspace, ...plant);
          mkdirSync(dirname(other), { recursive: true });
          writeFileSync(other, planted);
        }
        const before = filesIn(sandbox.workspace).sort();
        const shown = (await server.shown()).messages.length;

        await act(page);
        await eventually(async () => (await server.shown()).messages.length > shown);
        assert.deepEqual((await server.shown()).messages.slice(shown), [message], what);
        assert.equal(readFileSync(own, 'utf8'), ownBytes, what);
        if (other) assert.equal(readFileSync(other, 'utf8'), planted, what);
        assert.deepEqual(filesIn(sandbox.workspace).sort(), before, what);
        assert.equal(await page.locator('.launch-bar select').inputValue(), 'local:default', what);
        assert.equal(await page.getByRole('radio', { name: 'Local' }).isChecked(), true, what);
      }
      assert.deepEqual(errors, []);
    },
  );
});
