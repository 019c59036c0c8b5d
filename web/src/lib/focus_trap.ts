import type { Action } from 'svelte/action';

const TABBABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]',
]
  .map((selector) => `${selector}:not([tabindex^="-"])`)
  .join(',');

// The controls inside `root` that Tab reaches, in document order.
export function tabbables(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(TABBABLE)].filter((element) => !element.closest('[hidden], [inert]'));
}

interface TrapOptions {
  // Where in the node focus goes when the trap starts; its first control
  // otherwise.
  initial?: (node: HTMLElement) => HTMLElement | null | undefined;
}

// Holds the keyboard inside a modal node while it is shown: focus moves into
// it when it appears, Tab and Shift+Tab wrap around inside it, focus that
// lands outside it is brought back, and when it goes away focus returns to
// the control that had it before (the one that opened it). The node itself
// needs a tabindex of -1, for when it holds no control.
export const trapFocus: Action<HTMLElement, TrapOptions | undefined> = (node, options) => {
  const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const enter = () => (options?.initial?.(node) ?? tabbables(node)[0] ?? node).focus();

  const onkeydown = (event: KeyboardEvent) => {
    if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey || event.defaultPrevented) return;
    const stops = tabbables(node);
    const active = document.activeElement;
    const inside = active !== node && node.contains(active);
    let next: HTMLElement | undefined;
    if (stops.length === 0) next = node;
    else if (event.shiftKey && (!inside || active === stops[0])) next = stops[stops.length - 1];
    else if (!event.shiftKey && (!inside || active === stops[stops.length - 1])) next = stops[0];
    if (next === undefined) return;
    event.preventDefault();
    next.focus();
  };
  const onfocusin = (event: FocusEvent) => {
    if (event.target instanceof Node && !node.contains(event.target)) enter();
  };
  // A focused control that goes away or is disabled (a button busy with its
  // work) drops the focus to the page: the node takes it instead, so that
  // the keyboard stays inside.
  const onfocusout = (event: FocusEvent) => {
    if (event.relatedTarget !== null) return;
    setTimeout(() => {
      if (node.isConnected && (document.activeElement === null || document.activeElement === document.body))
        node.focus();
    });
  };

  enter();
  document.addEventListener('keydown', onkeydown, true);
  document.addEventListener('focusin', onfocusin);
  node.addEventListener('focusout', onfocusout);
  return {
    update(next: TrapOptions | undefined) {
      options = next;
    },
    destroy() {
      document.removeEventListener('keydown', onkeydown, true);
      document.removeEventListener('focusin', onfocusin);
      node.removeEventListener('focusout', onfocusout);
      if (opener?.isConnected && opener !== document.body) opener.focus();
    },
  };
};
