import { afterEach, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import FieldTooltip from './FieldTooltip.svelte';

afterEach(() => {
  cleanup();
  document.body.replaceChildren();
});

it('shows the tooltip text of a hovered text field and hides it when the pointer leaves', async () => {
  const { container } = render(FieldTooltip);
  const field = document.createElement('input');
  field.setAttribute('data-tooltip', 'auto, 8g, 50%, etc.');
  const plain = document.createElement('input');
  document.body.append(field, plain);
  const tip = () => container.querySelector('.field-tooltip');

  await fireEvent.mouseOver(field);
  expect(tip()?.textContent).toBe('auto, 8g, 50%, etc.');
  await fireEvent.mouseOut(field);
  expect(tip()).toBeNull();
  await fireEvent.mouseOver(field);
  await fireEvent.mouseOver(plain);
  expect(tip()).toBeNull();
});
