import type { Action } from 'svelte/action';

// A button whose label changes ("Copy to clipboard", then "Copied!") keeps
// the width of the widest of `labels`, its text centred, so that neither it
// nor its neighbours move when the label changes. Each label is measured on a
// hidden copy of the button beside it, with the same styles.
export const widestLabel: Action<HTMLElement, readonly string[]> = (node, labels) => {
  const fit = (all: readonly string[]) => {
    const probe = node.cloneNode(false) as HTMLElement;
    probe.removeAttribute('id');
    probe.setAttribute('aria-hidden', 'true');
    probe.tabIndex = -1;
    probe.style.cssText = 'position: absolute; visibility: hidden; pointer-events: none; min-width: 0';
    node.after(probe);
    let widest = 0;
    for (const label of all) {
      probe.textContent = label;
      widest = Math.max(widest, probe.getBoundingClientRect().width);
    }
    probe.remove();
    node.style.setProperty('min-width', `${Math.ceil(widest)}px`);
    node.style.setProperty('justify-content', 'center');
  };
  fit(labels);
  return {
    update(next: readonly string[]) {
      fit(next);
    },
  };
};
