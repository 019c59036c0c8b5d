// The browser-test harness: the test server (the page and the real back end
// on 127.0.0.1) and Debian's Chromium driven by playwright-core. Every test
// gets its own HOME, workspace folder and browser profile under one
// temporary folder, removed afterwards.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
// playwright-core lives with the page's other npm packages.
const webRequire = createRequire(join(here, '..', '..', 'web', 'package.json'));
const { chromium } = webRequire('playwright-core');

const serverPath = process.env.VANTREL_TEST_SERVER;
if (!serverPath) throw new Error('VANTREL_TEST_SERVER names no test server executable');

export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// A fresh folder with `home/`, `workspace/`, `profile/`, `bin/` (first on
// the server's PATH) and `tmp/` (its TMPDIR) inside.
export function makeSandbox() {
  const root = mkdtempSync(join(tmpdir(), 'vantrel-e2e-'));
  const folders = {
    root,
    home: join(root, 'home'),
    workspace: join(root, 'workspace'),
    profile: join(root, 'profile'),
    bin: join(root, 'bin'),
    tmp: join(root, 'tmp'),
  };
  for (const folder of Object.values(folders).slice(1)) mkdirSync(folder);
  return folders;
}

// A stand-in launcher script in HOME/.vantrel, where the back end looks for
// one after its own folder. It echoes its arguments and keeps the last ones,
// one a line, for `launcherArguments`.
export function installLauncher(home, version = '9.9.9') {
  const folder = join(home, '.vantrel');
  mkdirSync(folder, { recursive: true });
  const script = join(folder, 'vantrel.sh');
  const record = 'dir=$(dirname "$0")\nprintf \'%s\\n\' "$@" > "$dir/args.tmp" && mv "$dir/args.tmp" "$dir/args.out"\n';
  writeFileSync(script, `#!/bin/sh\n${record}echo "stand-in launcher: $*"\n`, { mode: 0o755 });
  writeFileSync(join(folder, 'VERSION.txt'), `${version}\n`);
  return script;
}

// The arguments of the stand-in launcher's last run, or null before one.
export function launcherArguments(home) {
  const file = join(home, '.vantrel', 'args.out');
  return existsSync(file) ? readFileSync(file, 'utf8').split('\n').slice(0, -1) : null;
}

// A stand-in terminal on the server's PATH: `x-terminal-emulator -e SCRIPT`
// runs the script that Run wrote, which starts the launcher.
export function installTerminal(bin) {
  writeFileSync(join(bin, 'x-terminal-emulator'), '#!/bin/sh\n[ "$1" = -e ] && shift\nexec bash "$@"\n', {
    mode: 0o755,
  });
}

// Starts the test server with HOME pointed at `home`, in folder `cwd`, with
// the given command-line arguments (the first one is the start-up workspace).
export async function startServer({ home, cwd, args = [], bin, tmp }) {
  const env = { ...process.env, HOME: home };
  if (bin) env.PATH = `${bin}:${env.PATH}`;
  if (tmp) env.TMPDIR = tmp;
  const child = spawn(serverPath, args, {
    cwd,
    env,
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`test server ended early (${code})`)));
    lines.once('line', resolve);
  });
  child.removeAllListeners('exit');
  // The start page's address carries the run's token; the test's own
  // requests send it in a header.
  const token = new URL(url).searchParams.get('token');
  const control = (path, init = {}) =>
    fetch(new URL(`__vantrel_test__/${path}`, url), { ...init, headers: { 'X-Vantrel-Token': token } });
  return {
    url,
    token,
    // Answers for the next pickers (a path, a list of paths or null) and
    // confirmation boxes (true for OK), used in order.
    async queue({ pickers = [], confirms = [] }) {
      const response = await control('answers', { method: 'POST', body: JSON.stringify({ pickers, confirms }) });
      if (!response.ok) throw new Error(await response.text());
    },
    // { title, messages, confirms, pickers, opened }: what the shell showed.
    async shown() {
      return (await control('state')).json();
    },
    // Closing its standard input ends the server.
    async stop() {
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.stdin.end();
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await ended;
      clearTimeout(timer);
    },
  };
}

// `deviceScaleFactor` 2 draws the page as on a screen of scale 2.
export async function launchBrowser(profile, home, { deviceScaleFactor = 1 } = {}) {
  return chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
    env: { ...process.env, HOME: home },
    viewport: { width: 720, height: 760 },
    deviceScaleFactor,
  });
}

// Runs `body` with a page open on the server's start page, and cleans up
// whatever happens. `setup` prepares the sandbox before the server starts and
// returns the server's command-line arguments; `browserOptions` are those of
// `launchBrowser`.
export async function withApp(setup, body, browserOptions = {}) {
  const sandbox = makeSandbox();
  let server;
  let browser;
  try {
    const args = (await setup(sandbox)) ?? [];
    server = await startServer({ home: sandbox.home, cwd: sandbox.root, args, bin: sandbox.bin, tmp: sandbox.tmp });
    browser = await launchBrowser(sandbox.profile, sandbox.home, browserOptions);
    const page = browser.pages()[0] ?? (await browser.newPage());
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(server.url);
    await body({ page, server, sandbox, errors });
  } finally {
    await browser?.close();
    await server?.stop();
    rmSync(sandbox.root, { recursive: true, force: true });
  }
}

// Polls `probe` until it returns something truthy.
export async function eventually(probe, { timeout = 10000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting after ${timeout} ms: ${probe}`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}
