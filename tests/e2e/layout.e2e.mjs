// What a person sees in the 720-pixel window: the recent-workspace list,
// the tooltips, the list buttons, the placeholders and the names that
// assistive technology reads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { eventually, withApp } from './harness.mjs';

const BG_SECONDARY = 'rgb(243, 244, 246)';
const BG_HOVER = 'rgb(229, 231, 235)';

// No container engine answers, whatever this machine has installed.
function withoutEngine(bin) {
  for (const tool of ['docker', 'podman']) writeFileSync(join(bin, tool), '#!/bin/sh\nexit 1\n', { mode: 0o755 });
}

const inside = (box, view, what) => {
  assert.ok(box.x >= 0 && box.y >= 0, `${what} starts outside the window: ${JSON.stringify(box)}`);
  assert.ok(box.x + box.width <= view.width && box.y + box.height <= view.height, `${what} ends outside the window: ${JSON.stringify(box)}`);
};
const viewOf = (page) => page.evaluate(() => ({ width: document.documentElement.clientWidth, height: document.documentElement.clientHeight }));
const background = (locator) => locator.evaluate((e) => getComputedStyle(e).backgroundColor);

// Hovers `anchor` and answers the tooltip box once it is placed.
async function tooltipOf(page, anchor) {
  await anchor.scrollIntoViewIfNeeded();
  await anchor.hover({ force: true });
  const text = await anchor.getAttribute('data-tooltip');
  const tip = page.locator('.tooltip');
  await eventually(async () => (await tip.count()) === 1 && (await tip.textContent()) === text &&
    (await tip.evaluate((e) => getComputedStyle(e).visibility)) === 'visible');
  return tip;
}

test('the recent list highlights the open workspace and stays inside the window', async () => {
  await withApp(
    ({ root, home, workspace }) => {
      const long = join(root, `${'long-folder-name-'.repeat(7)}x`.slice(0, 120));
      mkdirSync(long);
      mkdirSync(join(home, '.vantrel'));
      const workspaces = [{ path: workspace, displayName: '' }, { path: long, displayName: '' }];
      writeFileSync(join(home, '.vantrel', 'workspaces.json'), JSON.stringify({ workspaces, lastUsed: workspace }));
      return [workspace];
    },
    async ({ page, sandbox }) => {
      await page.getByRole('button', { name: 'Recent workspaces' }).click();
      const dropdown = page.locator('.recents-dropdown');
      const [open, other] = [dropdown.locator('.recent-item').nth(0), dropdown.locator('.recent-item').nth(1)];
      const view = await viewOf(page);

      inside(await dropdown.boundingBox(), view, 'the recent list');
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth));
      const name = other.locator('.recent-name');
      assert.equal(await name.evaluate((e) => getComputedStyle(e).textOverflow), 'ellipsis');
      assert.ok(await name.evaluate((e) => e.scrollWidth > e.clientWidth), 'the long name is shortened');
      const tip = await tooltipOf(page, other);
      assert.equal(await tip.textContent(), await other.locator('.recent-path').textContent());
      inside(await tip.boundingBox(), view, 'the full path');

      // The open workspace stands out, also while hovered; the other one
      // shows the hover background only while hovered.
      await page.mouse.move(0, view.height - 1);
      await eventually(async () => (await background(other)) === 'rgba(0, 0, 0, 0)');
      assert.equal(await background(open), BG_SECONDARY);
      await other.hover();
      await eventually(async () => (await background(other)) === BG_HOVER);
      await open.hover();
      await eventually(async () => (await background(other)) === 'rgba(0, 0, 0, 0)');
      assert.equal(await background(open), BG_SECONDARY);
      assert.equal(await open.getAttribute('data-tooltip'), sandbox.workspace);
    },
  );
});

test('tooltips, list buttons, placeholders and button names in the whole form', async () => {
  await withApp(
    ({ bin, workspace }) => {
      withoutEngine(bin);
      return [workspace];
    },
    async ({ page, errors }) => {
      await page.locator('.app-layout').waitFor();
      await page.getByLabel('Agent').selectOption('claude');
      for (const header of await page.locator('.section-header').all()) await header.click();
      for (const add of ['Add port mapping', 'Add volume mount', 'Add environment variable'])
        await page.getByRole('button', { name: add }).click();
      const view = await viewOf(page);

      // Every tooltip is whole inside the window, at full opacity, and not
      // part of its element.
      const anchors = await page.locator('[data-tooltip]').all();
      assert.ok(anchors.length >= 15);
      for (const anchor of anchors) {
        const text = await anchor.getAttribute('data-tooltip');
        const tip = await tooltipOf(page, anchor);
        inside(await tip.boundingBox(), view, `the tooltip "${text}"`);
        const opacity = await tip.evaluate((e) => {
          let product = 1;
          for (let node = e; node; node = node.parentElement) product *= Number(getComputedStyle(node).opacity);
          return product;
        });
        assert.equal(opacity, 1, `the tooltip "${text}" is faded`);
        assert.equal(await anchor.evaluate((a, t) => a.contains(t), await tip.elementHandle()), false);
      }

      // The disabled Run button explains itself, readably, and its name
      // stays its label while the explanation shows.
      const run = page.locator('.run-btn');
      assert.equal(await run.isDisabled(), true);
      const runTip = await tooltipOf(page, run);
      assert.equal(await runTip.textContent(), 'Docker/Podman is not running');
      assert.match(await page.locator('.actions').ariaSnapshot(), /button "▶ Run" \[disabled\]/);
      assert.doesNotMatch(await page.locator('.actions').ariaSnapshot(), /Docker\/Podman/);
      // The Workspace field at the top of the window: its tooltip goes below.
      const field = page.locator('.workspace-bar input[readonly]');
      const fieldTip = await (await tooltipOf(page, field)).boundingBox();
      assert.ok(fieldTip.y >= (await field.boundingBox()).y + 1);

      // The "+" of each list keeps its own width.
      for (const add of ['Add port mapping', 'Add volume mount', 'Add environment variable']) {
        const { width } = await page.getByRole('button', { name: add }).boundingBox();
        assert.ok(width < 50, `"${add}" is ${width}px wide`);
      }

      // The rows fit the window's width.
      assert.ok(await page.locator('.content').evaluate((c) => c.scrollWidth <= c.clientWidth));

      // No placeholder is cut off in its field.
      const clipped = await page.locator('.content input[placeholder]').evaluateAll((fields) => {
        const canvas = document.createElement('canvas').getContext('2d');
        return fields
          .filter((f) => {
            const style = getComputedStyle(f);
            canvas.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
            const room = f.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
            return canvas.measureText(f.placeholder).width > room;
          })
          .map((f) => f.placeholder);
      });
      assert.deepEqual(clipped, []);

      // Every button is named in words, the symbol buttons included.
      await page.mouse.move(0, 0);
      const names = [...(await page.locator('body').ariaSnapshot()).matchAll(/- button(?: "([^"]*)")?/g)].map((m) => m[1] ?? '');
      assert.ok(names.includes('New launch') && names.includes('Delete'));
      assert.deepEqual(names.filter((n) => !/\p{L}/u.test(n)), []);
      assert.deepEqual(errors, []);
    },
  );
});
