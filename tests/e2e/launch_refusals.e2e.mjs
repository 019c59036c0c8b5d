// What a hostile repository's launch files cannot do through the page: an
// agent written as a launcher option is refused with the back end's words on
// Show Command and on Run, a launch name full of shell syntax shows quoted,
// and a new launch may not take a name Windows reserves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { eventually, installLauncher, installTerminal, launcherArguments, withApp } from './harness.mjs';

const messagesShown = (server, count) => async () => {
  const { messages } = await server.shown();
  return messages.length >= count && messages;
};

test('the page shows what the back end refuses, and runs nothing', async () => {
  await withApp(
    ({ home, bin, workspace }) => {
      installLauncher(home);
      installTerminal(bin);
      const local = join(workspace, '.vantrel', 'local', 'launches');
      const shared = join(workspace, '.vantrel', 'launches');
      mkdirSync(local, { recursive: true });
      mkdirSync(shared, { recursive: true });
      writeFileSync(join(local, 'default.conf'), 'agent --clean-global\n');
      writeFileSync(join(shared, 'dev$(touch pwned).conf'), 'agent claude\n');
      return [workspace];
    },
    async ({ page, server, sandbox, errors }) => {
      await page.locator('.app-layout').waitFor();
      await page.getByRole('button', { name: 'Show Command' }).click();
      assert.deepEqual(await eventually(messagesShown(server, 1)), ['Error: Invalid agent: --clean-global']);
      assert.equal(await page.locator('.command-text').count(), 0);

      await page.keyboard.press('Control+Enter');
      assert.deepEqual(await eventually(messagesShown(server, 2)), [
        'Error: Invalid agent: --clean-global',
        'Failed to launch: Invalid agent: --clean-global',
      ]);
      // run_in_terminal has answered: nothing was started.
      assert.equal(launcherArguments(sandbox.home), null);

      // The other launch's name shows as one quoted word.
      await page.locator('.launch-bar select').selectOption('shared:dev$(touch pwned)');
      await page.getByRole('button', { name: 'Show Command' }).click();
      const text = await page.locator('.command-text').textContent();
      assert.match(text, / --launch 'dev\$\(touch pwned\)' claude$/);
      await page.getByRole('button', { name: 'Close', exact: true }).last().click();

      // A new launch named after a Windows device is refused by the back end.
      page.once('dialog', (dialog) => dialog.accept('con.txt'));
      await page.getByRole('button', { name: 'New launch' }).click();
      assert.deepEqual((await eventually(messagesShown(server, 3)))[2], 'Launch name is reserved on Windows');
      assert.equal(existsSync(join(sandbox.workspace, '.vantrel', 'launches', 'con.txt.conf')), false);
      assert.equal(await page.locator('.launch-bar select').inputValue(), 'shared:dev$(touch pwned)');

      assert.equal(existsSync(join(sandbox.root, 'pwned')), false);
      assert.deepEqual(errors, []);
    },
  );
});
