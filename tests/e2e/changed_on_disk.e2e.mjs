// A second writer (another window, an editor, git) changes a file between
// the page's load and its next save or run: the page never overwrites it
// silently. Without unsaved edits it takes the file as it now is; with some,
// it asks whether to overwrite or reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import {
  eventually,
  installEngine,
  installLauncher,
  installTerminal,
  launcherArguments,
  launcherRuns,
  launchPath,
  withApp,
} from './harness.mjs';

const theirs = '# Vantrel launch configuration\nmemory 16g\n';
const question =
  'Launch "default" was changed on disk. Overwrite it with the changes made here? ' +
  'Cancel reloads it from disk and drops those changes.';

function runnable({ home, bin, workspace }) {
  installLauncher(home);
  installTerminal(bin);
  installEngine(bin);
  return [workspace];
}

// The page shows its first launch, ready to run; answers its file.
async function ready(page, sandbox) {
  const file = launchPath(sandbox.workspace, 'default');
  await eventually(() => existsSync(file));
  await page.locator('.run-btn:not([disabled])').waitFor();
  return file;
}

const fieldIs = (page, label, value) => eventually(async () => (await page.getByLabel(label).inputValue()) === value);

test('Run without unsaved edits runs what the other writer saved, and writes nothing', async () => {
  await withApp(runnable, async ({ page, server, sandbox, errors }) => {
    const file = await ready(page, sandbox);
    writeFileSync(file, theirs);
    await page.getByRole('button', { name: '▶ Run' }).click();
    await eventually(() => launcherRuns(sandbox.home) === 1);
    assert.deepEqual(launcherArguments(sandbox.home), ['--path', sandbox.workspace, '--launch', 'default']);
    assert.equal(readFileSync(file, 'utf8'), theirs);
    await fieldIs(page, 'Memory', '16g');
    const shown = await server.shown();
    assert.deepEqual([shown.messages, shown.confirms], [[], []]);
    assert.deepEqual(errors, []);
  });
});

// An edit of CPUs made after the other writer saved, then saved by the
// automatic save, or by a run started at once (in the same task of the
// page, so that the automatic save cannot come first).
const saves = {
  'the automatic save': (page) => page.getByLabel('CPUs').fill('4'),
  'a run': (page) =>
    page.getByLabel('CPUs').evaluate((field) => {
      field.value = '4';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
    }),
};

for (const [by, save] of Object.entries(saves)) {
  for (const overwrite of [true, false]) {
    test(`unsaved edits over a changed file, saved by ${by}: ${overwrite ? 'OK overwrites' : 'Cancel reloads'}`, async () => {
      await withApp(runnable, async ({ page, server, sandbox, errors }) => {
        const file = await ready(page, sandbox);
        writeFileSync(file, theirs);
        await server.queue({ confirms: [overwrite] });
        await save(page);
        await eventually(async () => (await server.shown()).confirms.length === 1);
        assert.deepEqual((await server.shown()).confirms, [question]);

        if (overwrite) {
          await eventually(() => /^cpus 4$/m.test(readFileSync(file, 'utf8')));
          assert.doesNotMatch(readFileSync(file, 'utf8'), /memory/);
          if (by === 'a run') {
            await eventually(() => launcherRuns(sandbox.home) === 1);
            assert.deepEqual(launcherArguments(sandbox.home), ['--path', sandbox.workspace, '--launch', 'default']);
          }
        } else {
          await fieldIs(page, 'Memory', '16g');
          await fieldIs(page, 'CPUs', 'auto');
          assert.equal(readFileSync(file, 'utf8'), theirs);
          // Reloaded, the launch runs as it is on disk; the cancelled run
          // never started.
          await page.keyboard.press('Control+Enter');
          await eventually(() => launcherRuns(sandbox.home) >= 1);
          assert.equal(launcherRuns(sandbox.home), 1);
          assert.equal(readFileSync(file, 'utf8'), theirs);
        }
        assert.deepEqual((await server.shown()).messages, []);
        assert.deepEqual(errors, []);
      });
    });
  }
}
