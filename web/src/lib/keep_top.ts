import type { Action } from 'svelte/action';

// Room kept below a box that has grown down to the window's bottom.
const BOTTOM_MARGIN = 8;

// A box that its flex container centres shows centred when it appears, and
// then keeps its top edge there: what it gains later (a result, an error)
// makes it grow downwards instead of moving it up by half as much. Its
// height is held to the room below that edge in `--keep-top-room`, so that
// it can scroll instead of running past the window. A resized window centres
// it afresh.
export const keepTop: Action<HTMLElement> = (node) => {
  const pin = () => {
    node.style.removeProperty('align-self');
    node.style.removeProperty('margin-top');
    node.style.removeProperty('--keep-top-room');
    const centred = node.getBoundingClientRect().top - (node.parentElement?.getBoundingClientRect().top ?? 0);
    const top = Math.max(centred, 0);
    const room = (node.parentElement?.clientHeight ?? window.innerHeight) - top - BOTTOM_MARGIN;
    node.style.setProperty('align-self', 'flex-start');
    node.style.setProperty('margin-top', `${top}px`);
    node.style.setProperty('--keep-top-room', `${Math.max(room, 0)}px`);
  };
  pin();
  window.addEventListener('resize', pin);
  return {
    destroy() {
      window.removeEventListener('resize', pin);
    },
  };
};
