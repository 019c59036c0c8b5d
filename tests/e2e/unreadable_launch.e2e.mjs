// A launch file the back end cannot read is shown as such and never written:
// no automatic save, no save before a run, and Run, Rebuild and Ctrl+Enter
// refused with the reason. Only "Replace with defaults", confirmed, gives it up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import {
  eventually,
  installEngine,
  installLauncher,
  installTerminal,
  launcherArguments,
  launchPath,
  withApp,
} from './harness.mjs';

const header = '# Vantrel launch configuration\n';
const cases = [
  [
    'a file that is not valid UTF-8',
    Buffer.concat([Buffer.from(`${header}memory 16g\nagent-args caf`), Buffer.from([0xe9]), Buffer.from('\n')]),
    'stream did not contain valid UTF-8',
  ],
  [
    'a file over 1 MiB',
    Buffer.from(`${header}memory 16g\nagent-args ${'x'.repeat((1 << 20) + 10_000)}\n`),
    'Launch file is too large',
  ],
];

for (const [what, bytes, reason] of cases) {
  test(`${what}: the reason is shown, nothing is written or run until it is replaced`, async () => {
    let file;
    await withApp(
      ({ home, bin, workspace }) => {
        installLauncher(home);
        installTerminal(bin);
        installEngine(bin);
        file = launchPath(workspace, 'default');
        mkdirSync(dirname(file), { recursive: true });
        writeFileSync(file, bytes);
        return [workspace];
      },
      async ({ page, server, sandbox, errors }) => {
        const failure = page.locator('.load-failure');
        await failure.waitFor();
        assert.equal(await failure.locator('.headline').textContent(), 'Launch "default" could not be loaded.');
        assert.equal(await failure.locator('.error-text').textContent(), reason);
        assert.equal(await page.locator('.sections').isHidden(), true);
        await page.locator('.run-btn:not([disabled])').waitFor();

        // Every way to run is refused with the reason.
        await page.getByRole('button', { name: '▶ Run' }).click();
        await page.getByRole('button', { name: 'Rebuild' }).click();
        await page.keyboard.press('Control+Enter');
        const refused = `Failed to launch: ${reason}`;
        await eventually(async () => (await server.shown()).messages.length === 3);
        assert.deepEqual((await server.shown()).messages, [refused, refused, refused]);

        // Cancelled, the replacement leaves the file alone.
        await server.queue({ confirms: [false] });
        await page.getByRole('button', { name: 'Replace with defaults' }).click();
        await eventually(async () => (await server.shown()).confirms.length === 1);
        assert.equal(launcherArguments(sandbox.home), null);
        assert.ok(readFileSync(file).equals(bytes), 'the unreadable launch file was changed');

        // Confirmed, the file is replaced with the defaults, and the launch
        // is edited and run as any other.
        await server.queue({ confirms: [true] });
        await page.getByRole('button', { name: 'Replace with defaults' }).click();
        await failure.waitFor({ state: 'detached' });
        assert.deepEqual((await server.shown()).confirms, [
          'Replace launch "default" with the defaults? Its file is deleted.',
          'Replace launch "default" with the defaults? Its file is deleted.',
        ]);
        assert.doesNotMatch(readFileSync(file, 'utf8'), /memory|agent-args/);
        await page.getByPlaceholder('e.g. -p').fill('-v');
        await page.keyboard.press('Control+Enter');
        const ran = await eventually(() => launcherArguments(sandbox.home));
        assert.deepEqual(ran, ['--path', sandbox.workspace, '--launch', 'default', '--', '-v']);
        assert.match(readFileSync(file, 'utf8'), /^agent-args -v$/m);
        assert.equal((await server.shown()).messages.length, 3);
        assert.deepEqual(errors, []);
      },
    );
  });
}
