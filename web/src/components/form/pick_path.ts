// Opens the shell's picker for a control of the form and hands the chosen
// path to `apply`. It starts in the open workspace unless the options name
// another place. Cancelling, or a picker that cannot be opened, changes
// nothing. The answer is dropped when another launch became current while
// the picker was open, so a path never lands in the wrong launch.
import { openDialog, type OpenDialogOptions } from '../../lib/bridge';
import { currentLaunchName, currentShared } from '../../stores/launches';
import { currentWorkspace } from '../../stores/workspaces';

const currentLaunch = () => [currentWorkspace.value, currentLaunchName.value, currentShared.value].join('\n');

export async function pickPath(options: OpenDialogOptions, apply: (path: string) => void): Promise<void> {
  const launch = currentLaunch();
  let chosen: string | string[] | null;
  try {
    chosen = await openDialog({ ...options, defaultPath: options.defaultPath || currentWorkspace.value || undefined });
  } catch {
    return;
  }
  if (typeof chosen === 'string' && currentLaunch() === launch) apply(chosen);
}
