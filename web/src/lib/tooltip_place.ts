// Where a tooltip box goes: centred above its element, 6 px from it, and
// always whole inside the window. Near the left or right edge it slides
// along; where there is no room above (the top row of the header) it goes
// below the element instead.
const TOOLTIP_GAP = 6;
const TOOLTIP_MARGIN = 4;

interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function placeTooltip(
  anchor: Box,
  tip: { width: number; height: number },
  view: { width: number; height: number },
): { left: number; top: number } {
  const fit = (start: number, size: number, room: number) =>
    Math.max(TOOLTIP_MARGIN, Math.min(start, room - TOOLTIP_MARGIN - size));
  const left = fit(anchor.left + anchor.width / 2 - tip.width / 2, tip.width, view.width);
  const above = anchor.top - TOOLTIP_GAP - tip.height;
  const top = above >= TOOLTIP_MARGIN ? above : fit(anchor.top + anchor.height + TOOLTIP_GAP, tip.height, view.height);
  return { left, top };
}
