import { describe, expect, it } from 'vitest';
import { defaultLaunchConfig } from '../../lib/launch_defaults';
import type { LaunchConfig } from '../../lib/types';
import {
  dirtyRules,
  languageChecked,
  parseLogKeep,
  profileGroups,
  scopeBadge,
  toggleLanguage,
  toggleProfile,
} from './rules';

const all = ['dotnet', 'cpp', 'go', 'java', 'javascript', 'php', 'python', 'rust'];

describe('toggleLanguage', () => {
  it.each([
    ['unchecking one of all', [], 'go', false, ['dotnet', 'cpp', 'java', 'javascript', 'php', 'python', 'rust']],
    ['checking while all are on', [], 'go', true, []],
    ['checking from none', ['none'], 'rust', true, ['rust']],
    ['checking appends in order of checking', ['rust', 'cpp'], 'dotnet', true, ['rust', 'cpp', 'dotnet']],
    ['checking the eighth gives all', all.filter((l) => l !== 'go'), 'go', true, []],
    ['unchecking the only one gives none', ['go'], 'go', false, ['none']],
    ['unchecking removes every occurrence', ['go', 'rust', 'go'], 'go', false, ['rust']],
  ])('%s', (_, langs, id, checked, expected) => {
    const before = [...langs];
    expect(toggleLanguage(langs, id, checked)).toEqual(expected);
    expect(langs).toEqual(before);
  });

  it('shows [] as all, ["none"] as none and otherwise the listed ids', () => {
    expect(all.every((id) => languageChecked([], id))).toBe(true);
    expect(all.some((id) => languageChecked(['none'], id))).toBe(false);
    expect(all.filter((id) => languageChecked(['rust', 'go'], id))).toEqual(['go', 'rust']);
  });
});

describe('profiles', () => {
  it('groups by name in order of first occurrence and maps scopes to badge letters', () => {
    const groups = profileGroups([
      { name: 'gpu', scope: 'global' },
      { name: 'web', scope: 'project' },
      { name: 'gpu', scope: 'user' },
    ]);
    expect(groups).toEqual([
      { name: 'gpu', scopes: ['global', 'user'] },
      { name: 'web', scopes: ['project'] },
    ]);
    expect(['global', 'user', 'project', 'team', 'toString'].map(scopeBadge)).toEqual(['G', 'U', 'P', '?', '?']);
  });

  it.each([
    [[], 'web', true, ['web']],
    [['web'], 'gpu', true, ['web', 'gpu']],
    [['web'], 'web', true, ['web']],
    [['web', 'gpu', 'web'], 'web', false, ['gpu']],
  ])('toggleProfile(%j, %s, %s) gives %j', (profiles, name, checked, expected) => {
    expect(toggleProfile(profiles, name, checked)).toEqual(expected);
  });
});

describe('parseLogKeep', () => {
  it.each([
    ['25', 25],
    ['7.9', 7],
    ['150', 150],
    ['0', 10],
    ['', 10],
    ['-3', 10],
    ['99999999999', 4294967295],
  ])('%j stores %d', (text, expected) => {
    expect(parseLogKeep(text)).toBe(expected);
  });
});

describe('dirty rules', () => {
  const cases: Array<[keyof typeof dirtyRules, Partial<LaunchConfig>]> = [
    ['languages', { langs: ['none'] }],
    ['dockerCaching', { embedDocker: true }],
    ['dockerCaching', { noCacheVolumes: true }],
    ['dockerCaching', { cacheDirs: '' }],
    ['network', { ports: [{ host: '', container: '' }] }],
    ['network', { bind: '0.0.0.0' }],
    ['volumes', { volumes: [{ source: '', dest: '', mode: 'ro' }] }],
    ['profiles', { profiles: ['gone'] }],
    ['configuration', { hostAgentsConfig: 'no' }],
    ['configuration', { gitAuth: true }],
    ['configuration', { yoloConfig: true }],
    ['configuration', { skipSandboxWarning: true }],
    ['packages', { aptPackages: 'vim' }],
    ['packages', { brewPackages: ' ' }],
    ['packages', { snapPackages: 'lxd' }],
    ['environment', { env: [{ key: '', value: '', hidden: false }] }],
    ['advanced', { verbose: true }],
    ['advanced', { skipBuild: true }],
    ['advanced', { logKeep: 25 }],
    ['advanced', { initScript: 'init.sh' }],
  ];

  it('holds for no section with the defaults, and only for its own section otherwise', () => {
    const rules = Object.keys(dirtyRules) as Array<keyof typeof dirtyRules>;
    expect(rules.filter((r) => dirtyRules[r](defaultLaunchConfig()))).toEqual([]);
    for (const [section, changes] of cases) {
      const config = { ...defaultLaunchConfig(), ...changes };
      expect(
        rules.filter((r) => dirtyRules[r](config)),
        JSON.stringify(changes),
      ).toEqual([section]);
    }
  });

  it('ignores fields no section watches', () => {
    const config = { ...defaultLaunchConfig(), agent: 'claude', memory: '8g', cpus: '4', gpu: 'amd', yolo: true };
    expect(Object.values(dirtyRules).some((rule) => rule(config))).toBe(false);
  });
});
