// Ctrl+Enter pressed while the rename field is open: the rename is done
// first, the save goes to the renamed launch, the run starts the renamed
// launch, and the old name's launch file does not come back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { eventually, installLauncher, installTerminal, launcherArguments, withApp } from './harness.mjs';

test('Ctrl+Enter in the rename field runs the renamed launch', async () => {
  await withApp(
    ({ home, bin, workspace }) => {
      installLauncher(home);
      installTerminal(bin);
      return [workspace];
    },
    async ({ page, server, sandbox, errors }) => {
      const launches = join(sandbox.workspace, '.vantrel', 'local', 'launches');
      await page.locator('.app-layout').waitFor();
      await eventually(() => existsSync(join(launches, 'default.conf')));

      // An edit still waiting for its automatic save, then the rename.
      await page.getByPlaceholder('e.g. -p').fill('-v');
      await page.getByRole('button', { name: 'Rename' }).click();
      const field = page.locator('.launch-bar input[type=text]');
      await field.fill('feat2');
      await field.press('Control+Enter');

      const ran = await eventually(() => launcherArguments(sandbox.home));
      assert.deepEqual(ran, ['--path', sandbox.workspace, '--launch', 'feat2', '--', '-v']);
      assert.match(readFileSync(join(launches, 'feat2.conf'), 'utf8'), /^agent-args -v$/m);
      assert.equal(existsSync(join(launches, 'default.conf')), false);
      assert.equal(await page.locator('.launch-bar select').inputValue(), 'local:feat2');
      assert.deepEqual((await server.shown()).messages, []);
      assert.deepEqual(errors, []);
    },
  );
});
