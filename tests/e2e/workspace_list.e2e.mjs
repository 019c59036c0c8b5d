// The workspace list changed by another program (a second window) between
// the page's load and its next save: the page applies its change again to
// the list as it now is, so that both changes are kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { eventually, withApp } from './harness.mjs';

test('a display name set after another program changed the workspace list keeps both changes', async () => {
  await withApp(
    ({ workspace }) => [workspace],
    async ({ page, server, sandbox, errors }) => {
      const list = join(sandbox.home, '.vantrel', 'workspaces.json');
      await eventually(() => existsSync(list));
      await page.locator('.app-layout').waitFor();
      const stored = JSON.parse(readFileSync(list, 'utf8'));
      stored.workspaces.push({ path: sandbox.root, displayName: 'Added elsewhere' });
      writeFileSync(list, JSON.stringify(stored, null, 2));

      await page.getByPlaceholder('Display name (optional)').fill('Mine');
      const saved = await eventually(() => {
        const now = JSON.parse(readFileSync(list, 'utf8'));
        return now.workspaces.some((w) => w.displayName === 'Mine') && now;
      });
      assert.deepEqual(saved, {
        workspaces: [
          { path: sandbox.workspace, displayName: 'Mine' },
          { path: sandbox.root, displayName: 'Added elsewhere' },
        ],
        lastUsed: sandbox.workspace,
      });
      assert.equal(await page.locator('.save-failures').count(), 0);
      assert.deepEqual((await server.shown()).messages, []);
      assert.deepEqual(errors, []);
    },
  );
});

test('a display name the list cannot hold is refused in sight, until a save succeeds', async () => {
  await withApp(
    ({ workspace }) => [workspace],
    async ({ page, server, sandbox, errors }) => {
      const list = join(sandbox.home, '.vantrel', 'workspaces.json');
      await eventually(() => existsSync(list));
      await page.locator('.app-layout').waitFor();
      const before = readFileSync(list, 'utf8');

      const name = page.getByPlaceholder('Display name (optional)');
      // As many characters as a text field holds, two bytes each in UTF-8.
      await name.fill('é'.repeat(524_288));
      const failure = page.locator('.save-failures .workspaces-save-failure');
      await failure.waitFor();
      assert.equal(await failure.textContent(), 'Failed to save workspaces: Workspace list is too large');
      assert.equal(readFileSync(list, 'utf8'), before);

      await name.fill('Mine');
      await failure.waitFor({ state: 'detached' });
      assert.equal(JSON.parse(readFileSync(list, 'utf8')).workspaces[0].displayName, 'Mine');
      assert.deepEqual((await server.shown()).messages, []);
      assert.deepEqual(errors, []);
    },
  );
});
