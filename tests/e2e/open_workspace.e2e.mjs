// A workspace given on the command line is opened at start-up: its first
// launch file is written with the defaults, and the footer's actions reach
// the launcher through the real back end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { eventually, installLauncher, withApp } from './harness.mjs';

test('opening a workspace creates its launch, shows its command line and clears the cache', async () => {
  let script;
  await withApp(
    ({ home, workspace }) => {
      script = installLauncher(home);
      return [workspace];
    },
    async ({ page, server, sandbox, errors }) => {
      await page.locator('.app-layout').waitFor();
      const launchFile = join(sandbox.workspace, '.vantrel', 'local', 'launches', 'default.conf');
      await eventually(() => existsSync(launchFile));
      assert.match(readFileSync(launchFile, 'utf8'), /^# Vantrel launch configuration\n/);
      assert.match(readFileSync(join(sandbox.workspace, '.vantrel', 'local', '.gitignore'), 'utf8'), /\S/);
      const remembered = JSON.parse(readFileSync(join(sandbox.home, '.vantrel', 'workspaces.json'), 'utf8'));
      assert.equal(remembered.lastUsed, sandbox.workspace);
      await page.locator('.status-right').filter({ hasText: 'Vantrel v9.9.9' }).waitFor();

      await page.getByRole('button', { name: 'Show Command' }).click();
      const command = page.locator('.overlay .command-text');
      await command.waitFor();
      assert.equal(await command.textContent(), `${script} --path ${sandbox.workspace} --launch default`);
      await page.keyboard.press('Escape');
      await command.waitFor({ state: 'detached' });

      // The stand-in launcher only echoes its arguments.
      await page.getByRole('button', { name: 'Clear Cache' }).click();
      await page.locator('.overlay .dialog-footer .danger').click();
      const result = page.locator('.overlay .result.success');
      await result.waitFor();
      assert.equal((await result.textContent()).trim(), 'stand-in launcher: --clean');

      assert.deepEqual((await server.shown()).messages, []);
      assert.deepEqual(errors, []);
    },
  );
});

test('without a launcher, Ctrl+Enter and Show Command tell the user in message boxes', async () => {
  await withApp(
    ({ workspace }) => [workspace],
    async ({ page, server }) => {
      await page.locator('.app-layout').waitFor();
      // The shortcut runs whether or not an engine was found.
      await page.keyboard.press('Control+Enter');
      await page.getByRole('button', { name: 'Show Command' }).click();
      const shown = await eventually(async () => {
        const state = await server.shown();
        return state.messages.length === 2 && state;
      });
      assert.deepEqual(shown.messages.sort(), [
        'Error: Could not find vantrel launcher script',
        'Failed to launch: Could not find vantrel launcher script',
      ]);
      assert.equal(await page.locator('.overlay').count(), 0);
    },
  );
});
