// A value longer than a text field holds (WebKit cuts it at the first
// keystroke) is shown read-only with a note, in every text field of the
// form and in the display-name field, so that no edit can cut it.
import { afterEach, beforeEach, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { resetStores } from '../../test/fake_shell';
import { defaultLaunchConfig } from '../lib/launch_defaults';
import { TEXT_FIELD_CAP } from '../lib/text_field';
import type { LaunchConfig } from '../lib/types';
import * as launches from '../stores/launches';
import * as ws from '../stores/workspaces';
import ConfigForm from './ConfigForm.svelte';
import WorkspaceBar from './WorkspaceBar.svelte';

beforeEach(resetStores);
afterEach(async () => {
  cleanup();
  await resetStores(); // drops the pending save of a test's edits
});

const textFields = (root: Element) => [
  ...root.querySelectorAll<HTMLInputElement>('input[type=text], input[type=password]'),
];

// Every string of a configuration, rows included, set to `text`.
function everyString(text: string): LaunchConfig {
  const fill = <T extends object>(record: T): T =>
    Object.fromEntries(Object.entries(record).map(([k, v]) => [k, typeof v === 'string' ? text : v])) as T;
  const base = defaultLaunchConfig();
  return {
    ...fill(base),
    ports: [fill({ host: '', container: '' })],
    volumes: [fill({ source: '', dest: '', mode: 'ro' })],
    env: [fill({ key: '', value: '', hidden: false }), fill({ key: '', value: '', hidden: true })],
  };
}

async function showWholeForm(config: LaunchConfig) {
  launches.currentConfig.set(config);
  const view = render(ConfigForm);
  for (const header of view.container.querySelectorAll<HTMLElement>('.section-header')) await fireEvent.click(header);
  return view;
}

it.each([
  ['one over the cap', TEXT_FIELD_CAP + 1, true],
  ['one at the cap', TEXT_FIELD_CAP, false],
])('a value %s: every text field of the form is read-only with a note, or editable', async (_, length, tooLong) => {
  const text = 'x'.repeat(length);
  const { container } = await showWholeForm(everyString(text));
  const fields = textFields(container);
  // agentArgs, memory, cpus, bind, cacheDirs, two port, two volume and four
  // env fields, three package fields, initScript
  expect(fields).toHaveLength(17);
  expect(fields.every((f) => f.value === text)).toBe(true);
  expect(fields.filter((f) => f.readOnly)).toHaveLength(tooLong ? 17 : 0);
  const notes = [...container.querySelectorAll('.too-long')];
  expect(notes).toHaveLength(tooLong ? 17 : 0);
  if (tooLong) expect(notes[0].textContent).toBe('Too long to edit here');
});

it('the display name is kept whole the same way', () => {
  const name = 'n'.repeat(TEXT_FIELD_CAP + 1);
  ws.workspaceList.set([{ path: '/w', displayName: name }]);
  ws.currentWorkspace.set('/w');
  ws.currentDisplayName.set(name);
  const { container } = render(WorkspaceBar);
  const field = container.querySelector<HTMLInputElement>('input[placeholder="Display name (optional)"]')!;
  expect(field.readOnly).toBe(true);
  expect(container.querySelector('.too-long')).not.toBeNull();
});
