// The classes the page gives an element, in order, without the one with which
// Svelte scopes its component's styles (`svelte-` and a hash).
export const pageClasses = (element: Element) =>
  [...element.classList].filter((name) => !/^svelte-[a-z0-9]+$/.test(name)).join(' ');
