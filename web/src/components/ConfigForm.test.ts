import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/svelte';
import { tick } from 'svelte';
import ConfigForm from './ConfigForm.svelte';
import { defaultLaunchConfig } from '../lib/launch_defaults';
import type { LaunchConfig } from '../lib/types';
import { currentConfig, currentLaunchName, flushSave, saveIsPending } from '../stores/launches';
import { currentWorkspace, profileList } from '../stores/workspaces';

const collapsible = [
  'Languages',
  'Docker & Caching',
  'Network',
  'Volumes',
  'Profiles',
  'Configuration',
  'Packages',
  'Environment Variables',
  'Advanced',
];

let pickerAnswer: string | null = null;
let calls: Array<[string, unknown]> = [];

beforeEach(() => {
  calls = [];
  pickerAnswer = null;
  window.__VANTREL__ = {
    invoke: vi.fn((name: string, args: unknown) => {
      calls.push([name, args]);
      return Promise.resolve(name === 'plugin:dialog|open' ? pickerAnswer : null);
    }),
  };
  currentWorkspace.set('');
  currentLaunchName.set('default');
  profileList.set([]);
  currentConfig.set(defaultLaunchConfig());
});

afterEach(async () => {
  cleanup();
  await flushSave(); // no workspace is open: only cancels the pending timer
  delete window.__VANTREL__;
});

function show(changes: Partial<LaunchConfig> = {}) {
  currentConfig.set({ ...defaultLaunchConfig(), ...changes });
  return render(ConfigForm);
}

function header(title: string): HTMLElement {
  const found = [...document.querySelectorAll<HTMLElement>('.section-header')].find(
    (b) => b.querySelector('.title')?.textContent === title,
  );
  if (!found) throw new Error(`no section ${title}`);
  return found;
}
const sectionOf = (title: string) => header(title).closest('.section') as HTMLElement;

async function open(title: string) {
  await fireEvent.click(header(title));
  return within(sectionOf(title).querySelector('.section-body') as HTMLElement);
}

const config = () => currentConfig.value;

async function type(field: HTMLElement, text: string) {
  await fireEvent.input(field, { target: { value: text } });
}

describe('form frame', () => {
  it('shows the two fixed sections, then the nine collapsible ones collapsed, in order', () => {
    const { container } = show();
    expect([...container.querySelectorAll('.section-title')].map((h) => h.textContent)).toEqual([
      'Agent & Command',
      'Resources',
    ]);
    expect([...container.querySelectorAll('.section-header .title')].map((t) => t.textContent)).toEqual(collapsible);
    expect(container.querySelectorAll('.section-body')).toHaveLength(0);
    expect([...container.querySelectorAll('.arrow')].every((a) => a.textContent === '▸')).toBe(true);
    expect(container.querySelectorAll('.dirty-dot')).toHaveLength(0);
  });

  it('marks a changed section with a dot only while it is collapsed', async () => {
    show({ ports: [{ host: '', container: '' }] });
    const network = sectionOf('Network');
    expect(network.querySelector('.dirty-dot')).not.toBeNull();
    expect(document.querySelectorAll('.dirty-dot')).toHaveLength(1);
    await fireEvent.click(header('Network'));
    expect(network.querySelector('.arrow')?.textContent).toBe('▾');
    expect(network.querySelector('.dirty-dot')).toBeNull();
    await fireEvent.click(header('Network'));
    expect(network.querySelector('.section-body')).toBeNull();
    expect(network.querySelector('.dirty-dot')).not.toBeNull();
  });

  it('keeps open sections open and refills every control when another launch is selected', async () => {
    show({ agentArgs: 'one', bind: '10.0.0.1' });
    const network = await open('Network');
    currentConfig.set({ ...defaultLaunchConfig(), agentArgs: 'two', bind: '0.0.0.0' });
    await tick();
    expect(network.getByPlaceholderText('127.0.0.1')).toHaveProperty('value', '0.0.0.0');
    expect(screen.getByLabelText('Args')).toHaveProperty('value', 'two');
  });

  it('writes through updateConfig, which schedules the save, and never changes a list in place', async () => {
    const ports = [
      { host: '8080', container: '80' },
      { host: '', container: '' },
    ];
    const frozen = structuredClone(ports);
    show({ ports });
    const network = await open('Network');
    await type(network.getAllByPlaceholderText('Container')[1], '443');
    expect(saveIsPending()).toBe(true);
    expect(ports).toEqual(frozen);
    expect(config().ports).toEqual([
      { host: '8080', container: '80' },
      { host: '', container: '443' },
    ]);
    expect(config().ports[0]).toBe(ports[0]);
  });

  it('lets go of the stores when the form goes away', () => {
    const listeners = (store: object) => (store as { listeners: unknown[] }).listeners.length;
    const before = [listeners(currentConfig), listeners(profileList)];
    show();
    expect(listeners(currentConfig)).toBe(before[0] + 11);
    expect(listeners(profileList)).toBe(before[1] + 1);
    cleanup();
    expect([listeners(currentConfig), listeners(profileList)]).toEqual(before);
  });
});

describe('Agent & Command', () => {
  it('shows Auto-approve only beside an agent other than bash and keeps yolo when bash is chosen', async () => {
    show();
    const agent = screen.getByLabelText('Agent') as HTMLSelectElement;
    expect(agent.value).toBe('bash');
    expect(screen.queryByText('Auto-approve')).toBeNull();
    await fireEvent.change(agent, { target: { value: 'claude' } });
    expect(config().agent).toBe('claude');
    const yolo = screen.getByLabelText('Auto-approve');
    expect(yolo.closest('label')?.dataset.tooltip).toBe('Auto-approve agent actions (append -yolo)');
    await fireEvent.click(yolo);
    expect(config().yolo).toBe(true);
    await fireEvent.change(agent, { target: { value: 'bash' } });
    expect(screen.queryByText('Auto-approve')).toBeNull();
    expect(config()).toMatchObject({ agent: 'bash', yolo: true });
  });

  it('leaves the select blank for an agent it does not list and keeps the value', () => {
    show({ agent: 'opencode' });
    expect((screen.getByLabelText('Agent') as HTMLSelectElement).selectedIndex).toBe(-1);
    expect(screen.getByLabelText('Auto-approve')).toBeTruthy();
    expect(config().agent).toBe('opencode');
  });

  it('stores the arguments exactly as typed', async () => {
    show();
    const args = screen.getByLabelText('Args');
    expect(args.getAttribute('placeholder')).toBe('e.g. -p "explain this code"');
    await type(args, '  --model x "a b" ');
    expect(config().agentArgs).toBe('  --model x "a b" ');
    await type(args, '');
    expect(config().agentArgs).toBe('');
  });
});

describe('Resources', () => {
  const memory = () => screen.getByLabelText('Memory');
  const cpus = () => screen.getByLabelText('CPUs');
  const combo = (field: HTMLElement) => field.closest('.combo') as HTMLElement;
  const list = (field: HTMLElement) => combo(field).querySelector('.combo-dropdown');
  const toggle = (field: HTMLElement) => combo(field).querySelector('.combo-toggle') as HTMLElement;

  it('takes any typed text, and a chosen preset is written, marked active and closes the list', async () => {
    show();
    expect(memory().parentElement?.dataset.tooltip).toBe('auto, 8g, 50%, etc.');
    expect(cpus().parentElement?.dataset.tooltip).toBe('auto, 4, 50%, etc.');
    expect(toggle(memory()).tabIndex).toBe(-1);
    await fireEvent.focus(memory());
    const items = [...(list(memory())?.querySelectorAll('.combo-item') ?? [])];
    expect(items.map((i) => i.textContent)).toEqual([
      'auto',
      '4g',
      '6g',
      '8g',
      '12g',
      '16g',
      '32g',
      '75%',
      '50%',
      '25%',
      '15%',
    ]);
    expect(items.filter((i) => i.classList.contains('active')).map((i) => i.textContent)).toEqual(['auto']);
    await type(memory(), '10g');
    expect(config().memory).toBe('10g');
    expect(list(memory())?.querySelectorAll('.combo-item.active')).toHaveLength(0);
    await fireEvent.click(within(list(memory()) as HTMLElement).getByText('8g'));
    expect(config().memory).toBe('8g');
    expect(list(memory())).toBeNull();
    await fireEvent.click(toggle(memory()));
    expect(list(memory())?.querySelector('.combo-item.active')?.textContent).toBe('8g');
  });

  it('keeps each list open on its own: the toggle click stays inside, a click elsewhere closes', async () => {
    show();
    await fireEvent.click(toggle(memory()));
    await fireEvent.click(toggle(cpus()));
    expect(list(memory())).not.toBeNull();
    expect(list(cpus())).not.toBeNull();
    await fireEvent.click(toggle(cpus()));
    expect(list(cpus())).toBeNull();
    await fireEvent.focus(cpus());
    await fireEvent.click(cpus());
    expect(list(memory())).toBeNull();
    expect(list(cpus())).not.toBeNull();
    await fireEvent.blur(cpus());
    expect(list(cpus())).not.toBeNull();
    await fireEvent.click(document.body);
    expect(list(cpus())).toBeNull();
    expect(config()).toMatchObject({ memory: 'auto', cpus: 'auto' });
  });

  it('closes a list by keyboard: Escape inside it, or focus the keyboard moves out of it', async () => {
    show();
    const focus = async (element: HTMLElement) => {
      element.focus();
      await tick();
    };
    const presets = () => [...(list(memory())?.querySelectorAll<HTMLElement>('.combo-item') ?? [])];
    await focus(memory());
    await focus(presets()[0]);
    expect(list(memory())).not.toBeNull(); // focus moving inside keeps it open
    await fireEvent.keyDown(presets()[0], { key: 'Escape' });
    expect(list(memory())).toBeNull();
    expect(document.activeElement).toBe(memory()); // not lost with the list
    await fireEvent.keyDown(memory(), { key: 'ArrowDown' });
    expect(list(memory())).not.toBeNull();
    await fireEvent.keyDown(memory(), { key: 'Escape' });
    expect(list(memory())).toBeNull();
    expect(document.activeElement).toBe(memory());
    // a preset chosen from the keyboard hands focus back to the field
    await fireEvent.keyDown(memory(), { key: 'ArrowDown' });
    await focus(presets()[3]);
    await fireEvent.click(presets()[3]);
    expect(config().memory).toBe('8g');
    expect(list(memory())).toBeNull();
    expect(document.activeElement).toBe(memory());

    await fireEvent.keyDown(memory(), { key: 'ArrowDown' });
    await fireEvent.keyDown(memory(), { key: 'Tab' });
    await focus(cpus());
    expect(list(memory())).toBeNull();
    expect(list(cpus())).not.toBeNull();
    // the pointer keeps its own rules: the other toggle leaves this list open
    await fireEvent.pointerDown(toggle(memory()));
    await focus(toggle(memory()));
    await fireEvent.click(toggle(memory()));
    expect(list(cpus())).not.toBeNull();
    expect(list(memory())).not.toBeNull();
  });

  it('shows the GPU labels, stores the value, and leaves the select blank for an unknown value', async () => {
    show({ gpu: 'intel' });
    const gpu = screen.getByLabelText('GPU') as HTMLSelectElement;
    expect([...gpu.options].map((o) => `${o.value}:${o.text}`)).toEqual([
      'off:Off',
      'auto:Auto-detect',
      'nvidia:NVIDIA',
      'amd:AMD',
    ]);
    expect(gpu.selectedIndex).toBe(-1);
    expect(config().gpu).toBe('intel');
    await fireEvent.change(gpu, { target: { value: 'nvidia' } });
    expect(config().gpu).toBe('nvidia');
  });
});

describe('Languages', () => {
  const links = () => [...sectionOf('Languages').querySelectorAll('.link-btn')].map((b) => b.textContent);

  it('unchecks one of all, checks it back to all, and shows the links that apply', async () => {
    show();
    const body = await open('Languages');
    expect(body.getAllByRole('checkbox').map((c) => (c as HTMLInputElement).checked)).toEqual(Array(8).fill(true));
    expect(links()).toEqual(['Select None']);
    await fireEvent.click(body.getByLabelText('Go'));
    expect(config().langs).toEqual(['dotnet', 'cpp', 'java', 'javascript', 'php', 'python', 'rust']);
    expect(links()).toEqual(['Select All', 'Select None']);
    await fireEvent.click(body.getByLabelText('Go'));
    expect(config().langs).toEqual([]);
    expect(links()).toEqual(['Select None']);
  });

  it('stores none, then the languages in the order they are checked', async () => {
    show();
    const body = await open('Languages');
    await fireEvent.click(body.getByText('Select None'));
    expect(config().langs).toEqual(['none']);
    expect(links()).toEqual(['Select All']);
    expect(body.getAllByRole('checkbox').some((c) => (c as HTMLInputElement).checked)).toBe(false);
    await fireEvent.click(body.getByLabelText('Rust'));
    await fireEvent.click(body.getByLabelText('C/C++'));
    expect(config().langs).toEqual(['rust', 'cpp']);
    await fireEvent.click(body.getByLabelText('Rust'));
    await fireEvent.click(body.getByLabelText('C/C++'));
    expect(config().langs).toEqual(['none']);
    await fireEvent.click(body.getByText('Select All'));
    expect(config().langs).toEqual([]);
  });
});

describe('Docker & Caching and Network', () => {
  it('writes the flags and the cache dirs as typed; an emptied field makes the section dirty', async () => {
    show();
    const body = await open('Docker & Caching');
    await fireEvent.click(body.getByLabelText('Enable Docker-in-Docker (DinD)'));
    await fireEvent.click(body.getByLabelText('Disable cache volumes'));
    expect(config()).toMatchObject({ embedDocker: true, noCacheVolumes: true });
    const dirs = body.getByLabelText('Cache dirs');
    expect(dirs.parentElement?.dataset.tooltip).toBe(
      'Comma-separated directory names for native I/O overlays (empty to disable)',
    );
    await type(dirs, '');
    expect(config().cacheDirs).toBe('');
    currentConfig.set({ ...config(), embedDocker: false, noCacheVolumes: false });
    await fireEvent.click(header('Docker & Caching'));
    expect(sectionOf('Docker & Caching').querySelector('.dirty-dot')).not.toBeNull();
  });

  it('adds, edits and removes port rows by position', async () => {
    show();
    const body = await open('Network');
    await type(body.getByLabelText('Bind address'), '0.0.0.0');
    expect(config().bind).toBe('0.0.0.0');
    const add = body.getByText('+');
    expect(add.dataset.tooltip).toBe('Add port mapping');
    await fireEvent.click(add);
    await fireEvent.click(add);
    expect(config().ports).toEqual([
      { host: '', container: '' },
      { host: '', container: '' },
    ]);
    await type(body.getAllByPlaceholderText('Host')[0], '8080');
    await type(body.getAllByPlaceholderText('Host')[1], '9090');
    await fireEvent.click(body.getAllByText('−')[0]);
    expect(config().ports).toEqual([{ host: '9090', container: '' }]);
    expect((body.getByPlaceholderText('Host') as HTMLInputElement).value).toBe('9090');
  });
});

describe('Volumes', () => {
  it('adds a read-only row, fills its host path from the folder picker and changes its mode', async () => {
    show();
    const body = await open('Volumes');
    await fireEvent.click(body.getByText('+'));
    expect(config().volumes).toEqual([{ source: '', dest: '', mode: 'ro' }]);
    pickerAnswer = '/home/u/data';
    await fireEvent.click(body.getByText('...'));
    await vi.waitFor(() => expect(config().volumes[0].source).toBe('/home/u/data'));
    expect(calls).toContainEqual([
      'plugin:dialog|open',
      { options: { directory: true, multiple: false, title: 'Select host folder' } },
    ]);
    await type(body.getByPlaceholderText('Container path'), '/data');
    await fireEvent.change(body.getByLabelText('Mode'), { target: { value: 'rw' } });
    expect(config().volumes).toEqual([{ source: '/home/u/data', dest: '/data', mode: 'rw' }]);
    await fireEvent.click(body.getByText('−'));
    expect(config().volumes).toEqual([]);
  });

  it('changes nothing when the picker is cancelled, and shows an unknown mode as blank', async () => {
    const volumes = [{ source: '/a', dest: '/b', mode: 'z' }];
    show({ volumes });
    const body = await open('Volumes');
    expect((body.getByLabelText('Mode') as HTMLSelectElement).selectedIndex).toBe(-1);
    await fireEvent.click(body.getByText('...'));
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    await tick();
    expect(config().volumes).toBe(volumes);
    expect(saveIsPending()).toBe(false);
  });

  it('drops a folder chosen after another launch became current, and a picker that fails', async () => {
    let answer: (path: string) => void = () => {};
    window.__VANTREL__ = { invoke: vi.fn(() => new Promise((resolve) => (answer = resolve))) };
    show({ volumes: [{ source: '', dest: '', mode: 'ro' }] });
    const body = await open('Volumes');
    await fireEvent.click(body.getByText('...'));
    currentLaunchName.set('other');
    const other = { ...defaultLaunchConfig(), volumes: [{ source: '/keep', dest: '/x', mode: 'ro' }] };
    currentConfig.set(other);
    answer('/home/u/data');
    await new Promise((r) => setTimeout(r, 0));
    expect(currentConfig.value).toBe(other);
    window.__VANTREL__ = { invoke: vi.fn(() => Promise.reject('picker failed')) };
    await fireEvent.click(body.getByText('...'));
    await new Promise((r) => setTimeout(r, 0));
    expect(currentConfig.value).toBe(other);
    expect(saveIsPending()).toBe(false);
  });
});

describe('Profiles', () => {
  const gpuAndWeb = [
    { name: 'gpu', scope: 'global' },
    { name: 'gpu', scope: 'user' },
    { name: 'web', scope: 'project' },
  ];

  it('groups the discovered profiles with scope badges and stores the names in order of checking', async () => {
    profileList.set(gpuAndWeb);
    show({ profiles: ['gone'] });
    const body = await open('Profiles');
    expect(body.getAllByRole('checkbox')).toHaveLength(2);
    expect([...sectionOf('Profiles').querySelectorAll('label')].map((l) => l.textContent?.trim())).toEqual([
      'gpu G/U',
      'web P',
    ]);
    await fireEvent.click(body.getByLabelText(/web/));
    await fireEvent.click(body.getByLabelText(/gpu/));
    expect(config().profiles).toEqual(['gone', 'web', 'gpu']);
    await fireEvent.click(body.getByLabelText(/web/));
    expect(config().profiles).toEqual(['gone', 'gpu']);
  });

  it('follows the discovered list: no badges with one scope each, a note when there are none', async () => {
    show({ profiles: ['web'] });
    const body = await open('Profiles');
    expect(body.getByText('No profiles found (create config.* directories to add profiles)').className).toBe(
      'text-secondary',
    );
    profileList.set([
      { name: 'web', scope: 'project' },
      { name: 'gpu', scope: 'user' },
    ]);
    await tick();
    expect(sectionOf('Profiles').querySelectorAll('.scope-badge')).toHaveLength(0);
    expect((body.getByLabelText(/web/) as HTMLInputElement).checked).toBe(true);
    expect((body.getByLabelText(/gpu/) as HTMLInputElement).checked).toBe(false);
  });
});

describe('Configuration and Packages', () => {
  it('stores the agent config value and the three flags', async () => {
    show();
    const body = await open('Configuration');
    const select = body.getByLabelText('Agent config') as HTMLSelectElement;
    expect([...select.options].map((o) => o.text)).toEqual(['Read-only', 'Read-write', 'Disabled']);
    await fireEvent.change(select, { target: { value: 'no' } });
    for (const text of ['Git auth (inherit host git config)', 'Auto-approve project config', 'Skip sandbox warning']) {
      await fireEvent.click(body.getByLabelText(text));
    }
    expect(config()).toMatchObject({
      hostAgentsConfig: 'no',
      gitAuth: true,
      yoloConfig: true,
      skipSandboxWarning: true,
    });
  });

  it('stores the package lists as typed', async () => {
    show();
    const body = await open('Packages');
    for (const [label, field, placeholder] of [
      ['APT', 'aptPackages', 'e.g. vim curl'],
      ['Brew', 'brewPackages', 'e.g. gh'],
      ['Snap', 'snapPackages', 'e.g. lxd'],
    ] as const) {
      const input = body.getByLabelText(label);
      expect(input.getAttribute('placeholder')).toBe(placeholder);
      await type(input, ' vim  curl ');
      expect(config()[field]).toBe(' vim  curl ');
    }
  });
});

describe('Environment Variables', () => {
  it('masks a hidden value on screen only and keeps it whole in the configuration', async () => {
    show({ env: [{ key: 'TOKEN', value: 's3cret', hidden: true }] });
    const body = await open('Environment Variables');
    const value = () => body.getByPlaceholderText('value') as HTMLInputElement;
    expect(value().type).toBe('password');
    expect(value().value).toBe('s3cret');
    // The eye is drawn, not a character that needs an emoji font; crossed
    // out while the value is hidden.
    const crossed = (button: HTMLElement) => button.querySelectorAll('svg[aria-hidden="true"] path').length === 2;
    const eye = body.getByRole('button', { name: 'Show value' });
    expect(eye.textContent!.trim()).toBe('');
    expect(crossed(eye)).toBe(true);
    expect(eye.dataset.tooltip).toBe('Show value');
    await fireEvent.click(eye);
    expect(config().env).toEqual([{ key: 'TOKEN', value: 's3cret', hidden: false }]);
    expect(value().type).toBe('text');
    const hide = body.getByRole('button', { name: 'Hide value' });
    expect(crossed(hide)).toBe(false);
    await fireEvent.click(hide);
    expect(value().type).toBe('password');
    await type(value(), 'n3w');
    expect(config().env).toEqual([{ key: 'TOKEN', value: 'n3w', hidden: true }]);
  });

  it('adds empty rows, edits a key by position and removes a row', async () => {
    show();
    const body = await open('Environment Variables');
    const add = body.getByText('+');
    expect(add.dataset.tooltip).toBe('Add environment variable');
    await fireEvent.click(add);
    await fireEvent.click(add);
    await type(body.getAllByPlaceholderText('KEY')[1], 'B');
    expect(config().env).toEqual([
      { key: '', value: '', hidden: false },
      { key: 'B', value: '', hidden: false },
    ]);
    await fireEvent.click(body.getAllByRole('button', { name: 'Remove environment variable' })[0]);
    expect(config().env).toEqual([{ key: 'B', value: '', hidden: false }]);
  });
});

describe('Advanced', () => {
  it('stores the log count read from the field, 10 for no count', async () => {
    show();
    const body = await open('Advanced');
    const keep = body.getByLabelText('Log keep') as HTMLInputElement;
    expect([keep.min, keep.max, keep.value]).toEqual(['1', '100', '10']);
    for (const [text, stored] of [
      ['25', 25],
      ['0', 10],
      ['150', 150],
      ['', 10],
      ['7.9', 7],
    ] as const) {
      await type(keep, text);
      expect(config().logKeep, text).toBe(stored);
    }
  });

  it('leaves an emptied log count to the next digits, and shows the stored count otherwise', async () => {
    show({ logKeep: 25 });
    const body = await open('Advanced');
    const keep = body.getByLabelText('Log keep') as HTMLInputElement;
    expect(keep.value).toBe('25');
    keep.focus();
    const steps: Array<[string, number]> = [];
    for (const text of ['2', '', '5']) {
      await type(keep, text);
      steps.push([keep.value, config().logKeep]);
    }
    expect(steps).toEqual([
      ['2', 2],
      ['', 10],
      ['5', 5],
    ]);
    await type(keep, '');
    keep.blur();
    await tick();
    expect(keep.value).toBe('10');
    currentConfig.set({ ...defaultLaunchConfig(), logKeep: 40 });
    await tick();
    expect(keep.value).toBe('40');
  });

  it('writes the flags, and the init script typed or chosen as a shell script', async () => {
    show();
    const body = await open('Advanced');
    await fireEvent.click(body.getByLabelText('Verbose output'));
    await fireEvent.click(body.getByLabelText('Skip build'));
    expect(config()).toMatchObject({ verbose: true, skipBuild: true });
    await type(body.getByLabelText('Init script'), 'setup.sh');
    expect(config().initScript).toBe('setup.sh');
    await fireEvent.click(body.getByText('Browse'));
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    await tick();
    expect(config().initScript).toBe('setup.sh');
    pickerAnswer = '/home/u/init.sh';
    await fireEvent.click(body.getByText('Browse'));
    await vi.waitFor(() => expect(config().initScript).toBe('/home/u/init.sh'));
    expect(calls[1]).toEqual([
      'plugin:dialog|open',
      {
        options: {
          multiple: false,
          title: 'Select init script',
          defaultPath: 'setup.sh',
          filters: [{ name: 'Shell scripts', extensions: ['sh'] }],
        },
      },
    ]);
  });
});
