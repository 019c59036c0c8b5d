import { afterEach, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import Tooltip from './Tooltip.svelte';

afterEach(() => {
  cleanup();
  document.body.replaceChildren();
});

function element(html: string): HTMLElement {
  const holder = document.createElement('div');
  holder.innerHTML = html;
  return document.body.appendChild(holder.firstElementChild as HTMLElement);
}

it.each([
  ['a text field', '<input data-tooltip="auto, 8g, 50%, etc.">'],
  ['a disabled button', '<button disabled data-tooltip="Docker/Podman is not running">▶ Run</button>'],
  ['the checkbox inside a label', '<label data-tooltip="Skip build check"><input type="checkbox"> Skip build</label>'],
])('shows the text of %s outside it, and hides it when the pointer leaves', async (_, html) => {
  const { container } = render(Tooltip);
  const anchor = element(html);
  const plain = element('<button>Clear Cache</button>');
  const tip = () => container.querySelector('.tooltip');

  await fireEvent.mouseOver(anchor.querySelector('input') ?? anchor);
  expect(tip()?.textContent?.trim()).toBe(anchor.dataset.tooltip);
  expect(tip()?.getAttribute('role')).toBe('tooltip');
  expect(anchor.contains(tip())).toBe(false);
  await fireEvent.mouseOver(plain);
  expect(tip()).toBeNull();
  await fireEvent.mouseOver(anchor);
  await fireEvent.mouseOut(anchor, { relatedTarget: null });
  expect(tip()).toBeNull();
});

it('follows a tooltip text that changes while hovered', async () => {
  const { container } = render(Tooltip);
  const run = element('<button data-tooltip="Docker/Podman is not running">▶ Run</button>');
  await fireEvent.mouseOver(run);
  run.dataset.tooltip = 'Ctrl+Enter';
  await fireEvent.mouseMove(run);
  expect(container.querySelector('.tooltip')?.textContent?.trim()).toBe('Ctrl+Enter');
});
