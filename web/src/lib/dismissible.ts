import type { Action } from 'svelte/action';

interface DismissOptions {
  // Whether the list is open; nothing is done while it is closed.
  open: boolean;
  // Closes the list. `refocus`: focus was inside it and goes back to the
  // control the list belongs to, rather than to nowhere.
  close: (refocus: boolean) => void;
}

// The keyboard's ways out of a drop-down list that lives in `node` with the
// control that opens it: Escape pressed inside closes it, and so does focus
// that the keyboard moves to somewhere outside. Focus moving inside (from the
// field to the list's items) keeps it open. What the pointer does is left to
// the list's own click rules: a click elsewhere moves focus too, and some
// such clicks leave the list open.
export const dismissible: Action<HTMLElement, DismissOptions> = (node, initial) => {
  let options = initial;
  let byPointer = false;
  const pointerUsed = () => (byPointer = true);
  const keyUsed = () => (byPointer = false);

  const onkeydown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || !options.open) return;
    event.preventDefault();
    options.close(true);
  };
  const onfocusout = (event: FocusEvent) => {
    const to = event.relatedTarget;
    if (!options.open || byPointer || !(to instanceof Node) || node.contains(to)) return;
    options.close(false);
  };

  node.addEventListener('keydown', onkeydown);
  node.addEventListener('focusout', onfocusout);
  window.addEventListener('pointerdown', pointerUsed, true);
  window.addEventListener('keydown', keyUsed, true);
  return {
    update(next: DismissOptions) {
      options = next;
    },
    destroy() {
      node.removeEventListener('keydown', onkeydown);
      node.removeEventListener('focusout', onfocusout);
      window.removeEventListener('pointerdown', pointerUsed, true);
      window.removeEventListener('keydown', keyUsed, true);
    },
  };
};
