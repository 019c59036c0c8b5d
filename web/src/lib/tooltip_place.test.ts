import { expect, it } from 'vitest';
import { placeTooltip } from './tooltip_place';

const view = { width: 720, height: 760 };
const tip = { width: 200, height: 26 };

it.each([
  [
    'centred above an element with room around it',
    { left: 300, top: 400, width: 100, height: 30 },
    { left: 250, top: 368 },
  ],
  ['slid right at the left edge (Run)', { left: 16, top: 700, width: 90, height: 35 }, { left: 4, top: 668 }],
  ['slid left at the right edge', { left: 680, top: 400, width: 30, height: 30 }, { left: 516, top: 368 }],
  [
    'below where there is no room above (Workspace field)',
    { left: 100, top: 12, width: 400, height: 35 },
    { left: 200, top: 53 },
  ],
  ['just fitting above stays above', { left: 300, top: 36, width: 100, height: 30 }, { left: 250, top: 4 }],
  ['below, but never past the bottom', { left: 300, top: 2, width: 100, height: 756 }, { left: 250, top: 730 }],
])('%s', (_, anchor, expected) => {
  expect(placeTooltip(anchor, tip, view)).toEqual(expected);
});

it('a box wider than the window starts at the margin', () => {
  expect(placeTooltip({ left: 300, top: 400, width: 10, height: 10 }, { width: 900, height: 26 }, view).left).toBe(4);
});
