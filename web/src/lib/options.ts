// The fixed choices of the configuration form, in the order shown.

interface ValueLabel {
  value: string;
  label: string;
}

interface LanguageOption {
  id: string;
  label: string;
}

export const agentOptions: readonly string[] = ['bash', 'claude', 'gemini', 'codex', 'aider', 'copilot', 'goose'];

// The ids are the launcher's canonical language names.
export const languageOptions: readonly LanguageOption[] = [
  { id: 'dotnet', label: '.NET' },
  { id: 'cpp', label: 'C/C++' },
  { id: 'go', label: 'Go' },
  { id: 'java', label: 'Java' },
  { id: 'javascript', label: 'JavaScript (dev tools)' },
  { id: 'php', label: 'PHP' },
  { id: 'python', label: 'Python (dev tools)' },
  { id: 'rust', label: 'Rust' },
];

export const memoryPresets: readonly string[] = [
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
];

export const cpuPresets: readonly string[] = ['auto', '1', '2', '4', '6', '8', '75%', '50%', '25%'];

export const gpuOptions: readonly ValueLabel[] = [
  { value: 'off', label: 'Off' },
  { value: 'auto', label: 'Auto-detect' },
  { value: 'nvidia', label: 'NVIDIA' },
  { value: 'amd', label: 'AMD' },
];

export const agentConfigOptions: readonly ValueLabel[] = [
  { value: 'ro', label: 'Read-only' },
  { value: 'rw', label: 'Read-write' },
  { value: 'no', label: 'Disabled' },
];

export const volumeModeOptions: readonly string[] = ['ro', 'rw'];
