// The form's own rules, kept apart from the markup: when a section counts as
// changed, and how the language, profile and log-keep controls turn a user
// action into the value that is stored.
import { launchConfigDefaults } from '../../lib/launch_defaults';
import { languageOptions } from '../../lib/options';
import type { LaunchConfig, ProfileEntry } from '../../lib/types';

// The fields each collapsible section shows.
const sectionFields = {
  languages: ['langs'],
  dockerCaching: ['embedDocker', 'noCacheVolumes', 'cacheDirs'],
  network: ['ports', 'bind'],
  volumes: ['volumes'],
  profiles: ['profiles'],
  configuration: ['hostAgentsConfig', 'gitAuth', 'yoloConfig', 'skipSandboxWarning'],
  packages: ['aptPackages', 'brewPackages', 'snapPackages'],
  environment: ['env'],
  advanced: ['verbose', 'skipBuild', 'logKeep', 'initScript'],
} as const satisfies Record<string, readonly (keyof LaunchConfig)[]>;

// A list differs as soon as it holds a row, even an empty one.
function differsFromDefault(c: LaunchConfig, field: keyof LaunchConfig): boolean {
  const value = c[field];
  const fallback = launchConfigDefaults[field];
  if (Array.isArray(value)) return JSON.stringify(value) !== JSON.stringify(fallback);
  return value !== fallback;
}

// A section is dirty when one of its fields differs from the default.
export const dirtyRules = Object.fromEntries(
  Object.entries(sectionFields).map(([section, fields]) => [
    section,
    (c: LaunchConfig) => fields.some((field) => differsFromDefault(c, field)),
  ]),
) as Record<keyof typeof sectionFields, (c: LaunchConfig) => boolean>;

// `langs` has three forms: [] is every language, ["none"] is none, and any
// other list names the chosen ones in the order they were added.
export const isNoLanguage = (langs: readonly string[]) => langs.length === 1 && langs[0] === 'none';

export function languageChecked(langs: readonly string[], id: string): boolean {
  if (langs.length === 0) return true;
  if (isNoLanguage(langs)) return false;
  return langs.includes(id);
}

export function toggleLanguage(langs: readonly string[], id: string, checked: boolean): string[] {
  if (checked) {
    if (isNoLanguage(langs)) return [id];
    if (langs.length === 0) return [];
    const added = [...langs, id];
    return added.length >= languageOptions.length ? [] : added;
  }
  if (langs.length === 0) return languageOptions.map((l) => l.id).filter((l) => l !== id);
  const left = langs.filter((l) => l !== id);
  return left.length === 0 ? ['none'] : left;
}

interface ProfileGroup {
  name: string;
  scopes: string[];
}

// One group per profile name, in the order the names first occur.
export function profileGroups(list: readonly ProfileEntry[]): ProfileGroup[] {
  const groups: ProfileGroup[] = [];
  for (const entry of list) {
    const group = groups.find((g) => g.name === entry.name);
    if (group) group.scopes.push(entry.scope);
    else groups.push({ name: entry.name, scopes: [entry.scope] });
  }
  return groups;
}

const badgeLetters: Record<string, string> = { global: 'G', user: 'U', project: 'P' };

export function scopeBadge(scope: string): string {
  return Object.hasOwn(badgeLetters, scope) ? badgeLetters[scope] : '?';
}

export function toggleProfile(profiles: readonly string[], name: string, checked: boolean): string[] {
  if (checked) return profiles.includes(name) ? [...profiles] : [...profiles, name];
  return profiles.filter((p) => p !== name);
}

// The launch model holds the count as an unsigned 32-bit number and refuses
// the whole configuration when it is out of range, so a count it cannot hold
// would block every later save of the launch.
const LOG_KEEP_MAX = 4294967295;

// The integer part of what the field holds ("7.9" is 7); the default when it
// holds no usable count (empty, 0 or negative).
export function parseLogKeep(text: string): number {
  const n = Number.parseInt(text, 10);
  if (Number.isNaN(n) || n <= 0) return launchConfigDefaults.logKeep;
  return Math.min(n, LOG_KEEP_MAX);
}

// Row edits of the list fields: each gives a new list and leaves the old one
// and its other elements as they were.
export function editRow<T extends object>(list: readonly T[], at: number, changes: Partial<T>): T[] {
  return list.map((row, i) => (i === at ? { ...row, ...changes } : row));
}

export function removeRow<T>(list: readonly T[], at: number): T[] {
  return list.filter((_, i) => i !== at);
}
