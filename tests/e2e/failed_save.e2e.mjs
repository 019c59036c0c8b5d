// A failed save is shown in the page until a save succeeds, and Run does
// not start edits that were not stored: the launcher reads the file itself.
// A launch without unsaved edits runs even when it could not be saved under
// its name; a file that the reader takes apart differently (a lone carriage
// return) is saved again as it was read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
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

const header = '# Vantrel launch configuration\n';

// A workspace holding the launch file `name` with `text`, and what it takes
// to run.
const holding = (name, text) => ({ home, bin, workspace }) => {
  installLauncher(home);
  installTerminal(bin);
  installEngine(bin);
  const file = launchPath(workspace, name);
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, text);
  return [workspace];
};

const saveFailure = (page) => page.locator('.save-failures .launch-save-failure');

// Ctrl+Enter is refused with `message`; answers once the page said so.
async function runRefused(page, server, message) {
  const before = (await server.shown()).messages.length;
  await page.keyboard.press('Control+Enter');
  await eventually(async () => (await server.shown()).messages.length > before);
  assert.deepEqual((await server.shown()).messages.slice(before), [message]);
}

test('a read-only launch file: the failure stays in sight and Run is refused, until a save succeeds', async () => {
  await withApp(holding('default', `${header}memory 4g\n`), async ({ page, server, sandbox, errors }) => {
    const file = launchPath(sandbox.workspace, 'default');
    await page.locator('.run-btn:not([disabled])').waitFor();
    await eventually(async () => (await page.getByLabel('Memory').inputValue()) === '4g');
    chmodSync(file, 0o444);

    await page.getByLabel('Memory').fill('8g');
    await saveFailure(page).waitFor();
    assert.equal(await saveFailure(page).textContent(), 'Failed to save launch: Permission denied');
    await runRefused(page, server, 'Failed to save launch: Permission denied');
    await page.getByRole('button', { name: 'Rebuild' }).click();
    await eventually(async () => (await server.shown()).messages.length === 2);
    assert.equal(readFileSync(file, 'utf8'), `${header}memory 4g\n`);
    assert.ok(await saveFailure(page).isVisible(), 'the failure went out of sight');

    chmodSync(file, 0o644);
    await page.getByLabel('Memory').fill('6g');
    await saveFailure(page).waitFor({ state: 'detached' });
    assert.match(readFileSync(file, 'utf8'), /^memory 6g$/m);
    await page.keyboard.press('Control+Enter');
    await eventually(() => launcherRuns(sandbox.home) >= 1);
    assert.equal(launcherRuns(sandbox.home), 1);
    assert.deepEqual(errors, []);
  });
});

test('a launch whose name cannot be saved under runs without edits, and refuses to run edits', async () => {
  const text = `${header}volume /:/host:rw\n`;
  await withApp(holding("it's", text), async ({ page, server, sandbox, errors }) => {
    const file = launchPath(sandbox.workspace, "it's");
    await page.locator('.run-btn:not([disabled])').waitFor();
    await eventually(async () => (await page.locator('.launch-bar select').inputValue()) === "local:it's");

    await page.keyboard.press('Control+Enter');
    await eventually(() => launcherRuns(sandbox.home) === 1);
    assert.deepEqual(launcherArguments(sandbox.home), ['--path', sandbox.workspace, '--launch', "it's"]);

    await page.locator('.section-header', { hasText: 'Volumes' }).click();
    await page.getByRole('button', { name: 'Remove volume mount' }).click();
    await saveFailure(page).waitFor();
    const refused = 'Failed to save launch: Launch name contains invalid characters';
    assert.equal(await saveFailure(page).textContent(), refused);
    await runRefused(page, server, refused);
    assert.equal(readFileSync(file, 'utf8'), text);
    assert.equal(launcherRuns(sandbox.home), 1);
    assert.deepEqual(errors, []);
  });
});

test('a value with a lone carriage return: the volume removed in the form is gone from the file that runs', async () => {
  const text = `${header}volume /:/host:rw\nagent-args -v\rmemory 8g\n`;
  await withApp(holding('default', text), async ({ page, server, sandbox, errors }) => {
    const file = launchPath(sandbox.workspace, 'default');
    await page.locator('.run-btn:not([disabled])').waitFor();
    await eventually(async () => (await page.getByLabel('Memory').inputValue()) === '8g');
    assert.equal(await page.getByPlaceholder('e.g. -p').inputValue(), '-v');

    await page.locator('.section-header', { hasText: 'Volumes' }).click();
    await page.getByRole('button', { name: 'Remove volume mount' }).click();
    await page.keyboard.press('Control+Enter');
    await eventually(() => launcherRuns(sandbox.home) === 1);
    assert.deepEqual(launcherArguments(sandbox.home), ['--path', sandbox.workspace, '--launch', 'default', '--', '-v']);
    const saved = readFileSync(file, 'utf8');
    assert.doesNotMatch(saved, /volume/);
    assert.match(saved, /^agent-args -v$/m);
    assert.match(saved, /^memory 8g$/m);
    assert.equal(await saveFailure(page).count(), 0);
    assert.deepEqual((await server.shown()).messages, []);
    assert.deepEqual(errors, []);
  });
});
