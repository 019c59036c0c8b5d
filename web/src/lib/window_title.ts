import { isolate } from './bidi';

// The window's title for the open workspace and the selected launch, or null
// while no workspace is open (the window then keeps its own title). Each name
// is isolated, so that neither reorders the other or the title's own words.
export function windowTitle(workspace: string, displayName: string, launchName: string): string | null {
  if (workspace === '') return null;
  return `${isolate(workspaceLabel(workspace, displayName))}: ${isolate(launchName)} - Vantrel`;
}

function workspaceLabel(workspace: string, displayName: string): string {
  if (displayName !== '') return displayName;
  const folder = lastPathPiece(workspace);
  return folder !== '' ? folder : workspace;
}

// The part after the last "/" or "\"; empty for a path ending in a separator.
export function lastPathPiece(path: string): string {
  const pieces = path.split(/[\\/]/);
  return pieces[pieces.length - 1];
}
