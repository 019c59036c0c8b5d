import type { Action } from 'svelte/action';

// Calls its function for every click in the window whose target lies outside
// the node. The click's path is fixed when it is dispatched, so an element
// that has left the page by the time the click reaches the window (a chosen
// list item) still counts as inside.
export const clickOutside: Action<HTMLElement, () => void> = (node, onoutside) => {
  let outside = onoutside;
  const onclick = (event: MouseEvent) => {
    if (!event.composedPath().includes(node)) outside();
  };
  window.addEventListener('click', onclick);
  return {
    update(next: () => void) {
      outside = next;
    },
    destroy() {
      window.removeEventListener('click', onclick);
    },
  };
};
