import { isolate } from '../lib/bidi';
import { invoke, openDialog } from '../lib/bridge';
import { addWorkspace, currentWorkspace } from '../stores/workspaces';

// Lets the user pick a workspace folder and opens it; cancelling does nothing.
// The picker starts in the open workspace (the shell falls back to the home
// folder). A folder that does not exist is never opened: opening it would
// create it, with the launch files inside.
export async function browseWorkspace(): Promise<void> {
  let chosen: string | string[] | null;
  try {
    chosen = await openDialog({
      directory: true,
      multiple: false,
      title: 'Select workspace folder',
      defaultPath: currentWorkspace.value || undefined,
    });
  } catch (error) {
    console.error('Failed to open the folder picker:', error);
    return;
  }
  if (typeof chosen !== 'string' || chosen === '') return;
  if (!(await invoke<boolean>('validate_workspace_path', { path: chosen }).catch(() => false))) {
    alert(`Folder not found: ${isolate(chosen)}`);
    return;
  }
  await addWorkspace(chosen);
}
