// The page's only road to the native side. The shell injects its client as
// window.__VANTREL__ before any page script runs; nothing else in the page
// touches it.

type CommandArgs = Record<string, unknown>;

interface ShellClient {
  invoke(name: string, args: CommandArgs): Promise<unknown>;
}

declare global {
  interface Window {
    __VANTREL__?: ShellClient;
  }
}

function client(): ShellClient {
  const found = window.__VANTREL__;
  if (!found) throw new Error('the shell bridge is not available');
  return found;
}

// Calls a command by name with one argument object. Resolves with the
// command's JSON answer; rejects with the command's error string itself.
export function invoke<T>(name: string, args: CommandArgs = {}): Promise<T> {
  let shell: ShellClient;
  try {
    shell = client();
  } catch (error) {
    return Promise.reject(String(error));
  }
  return shell.invoke(name, args) as Promise<T>;
}

// Retitles the page's own window.
export function setWindowTitle(title: string): Promise<void> {
  return invoke<null>('plugin:window|set_title', { label: 'main', value: title }).then(() => undefined);
}

interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  directory?: boolean;
  multiple?: boolean;
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

// The shell's folder or file picker: the chosen path, or null when cancelled.
export function openDialog(options: OpenDialogOptions): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { options });
}
