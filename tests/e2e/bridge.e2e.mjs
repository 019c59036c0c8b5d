// The harness itself: the embedded page is served, the shell's own page
// scripts reach the real dispatcher, and the stand-in dialogs and title
// answer as the test says.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withApp } from './harness.mjs';

test('the page talks to the real back end through the shell scripts', async () => {
  await withApp(
    ({ workspace }) => [workspace],
    async ({ page, server, sandbox, errors }) => {
      assert.equal(await page.title(), 'Vantrel');
      await page.waitForFunction(() => document.querySelector('#app')?.childElementCount > 0);

      const call = (name, args) =>
        page.evaluate(([n, a]) => window.__VANTREL__.invoke(n, a).then((v) => ({ ok: v }), (e) => ({ error: e })), [
          name,
          args,
        ]);
      assert.deepEqual(await call('get_initial_workspace', {}), { ok: sandbox.workspace });
      assert.deepEqual(await call('no_such_command', {}), { error: 'Command no_such_command not found' });
      assert.deepEqual(await call('load_launch', { workspace: sandbox.workspace }), {
        error: 'invalid args `name` for command `load_launch`: command load_launch missing required key name',
      });

      // The shell's dialogs and title, played by the server.
      await server.queue({ pickers: ['/chosen/folder'], confirms: [true] });
      assert.deepEqual(await call('plugin:dialog|open', { options: { directory: true, multiple: false } }), {
        ok: '/chosen/folder',
      });
      assert.deepEqual(await call('plugin:dialog|open', { options: { directory: true } }), { ok: null });
      assert.equal(await page.evaluate(() => window.confirm('Delete?')), true);
      assert.equal(await page.evaluate(() => window.confirm('Again?')), false);
      await page.evaluate(() => window.alert('Hello'));
      assert.deepEqual(await call('plugin:window|set_title', { label: 'main', value: 'T' }), { ok: null });

      const shown = await server.shown();
      assert.equal(shown.title, 'T');
      assert.deepEqual(shown.messages, ['Hello']);
      assert.deepEqual(shown.confirms, ['Delete?', 'Again?']);
      assert.equal(shown.pickers.length, 2);
      assert.deepEqual(errors, []);
    },
  );
});

test('unknown paths get the start page, assets their own types', async () => {
  await withApp(
    () => [],
    async ({ page, server }) => {
      const fallback = await page.request.get(new URL('no/such/page', server.url).href);
      assert.equal(fallback.headers()['content-type'], 'text/html');
      assert.match(await fallback.text(), /<div id="app"><\/div>/);
      const logo = await page.request.get(new URL('logo.png', server.url).href);
      assert.equal(logo.headers()['content-type'], 'image/png');
    },
  );
});

test('calls from another origin, for another host or without the token are refused', async () => {
  await withApp(
    () => [],
    async ({ page, server }) => {
      const invoke = new URL('__vantrel_test__/invoke', server.url).href;
      const data = JSON.stringify({ cmd: 'get_initial_workspace', args: {} });
      const own = new URL(server.url).origin;
      const token = { 'X-Vantrel-Token': server.token };
      const wrong = { 'X-Vantrel-Token': server.token.replace(/^./, (c) => (c === '0' ? '1' : '0')) };
      const refused = [
        { Origin: 'http://evil.example', ...token },
        { ...token },
        { Origin: own, Host: 'localhost', ...token },
        { Origin: own },
        { Origin: own, ...wrong },
      ];
      for (const headers of refused) {
        const response = await page.request.post(invoke, { data, headers });
        assert.equal(response.status(), 403, JSON.stringify(headers));
      }
      assert.equal((await page.request.post(invoke, { data, headers: { Origin: own, ...token } })).status(), 200);
    },
  );
});

test('every request needs the token, and no page may frame this one', async () => {
  await withApp(
    () => [],
    async ({ server }) => {
      // Outside the browser: no cookie, only what each request carries.
      const get = (path, headers = {}) => fetch(new URL(path, server.url), { headers });
      const start = new URL('/', server.url);
      const cases = [
        ['no token', get(start.pathname), 403],
        ['a wrong token', get(`/?token=${'0'.repeat(32)}`), 403],
        ['the token in the address', get(`/?token=${server.token}`), 200],
        ['an asset without it', get('/logo.png'), 403],
        ['an asset with it in the header', get('/logo.png', { 'X-Vantrel-Token': server.token }), 200],
        ['the controls with it only in the address', get(`/__vantrel_test__/state?token=${server.token}`), 403],
        ['the controls with a cookie', get('/__vantrel_test__/state', { Cookie: `vantrel_token=${server.token}` }), 403],
      ];
      for (const [what, pending, status] of cases) {
        const response = await pending;
        assert.equal(response.status, status, what);
        assert.equal(response.headers.get('x-frame-options'), 'DENY', what);
        assert.equal(response.headers.get('content-security-policy'), "frame-ancestors 'none'", what);
      }
      const page = await get(`/?token=${server.token}`);
      assert.match(page.headers.get('set-cookie'), /^vantrel_token=\w+; Path=\/; HttpOnly; SameSite=Strict$/);
    },
  );
});
