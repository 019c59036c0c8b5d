import { openDialog } from '../lib/bridge';
import { addWorkspace } from '../stores/workspaces';

// Lets the user pick a workspace folder and opens it; cancelling does nothing.
export async function browseWorkspace(): Promise<void> {
  let chosen: string | string[] | null;
  try {
    chosen = await openDialog({ directory: true, multiple: false });
  } catch (error) {
    console.error('Failed to open the folder picker:', error);
    return;
  }
  if (typeof chosen === 'string' && chosen !== '') await addWorkspace(chosen);
}
