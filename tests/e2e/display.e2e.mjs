// What the page draws does not depend on luck: right-to-left names keep the
// words around them in place, controls keep their size when their text
// changes, every select is wide enough for its longest option, and the
// environment row's eye is drawn without a font.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { eventually, installLauncher, withApp } from "./harness.mjs";

// How many pixels of two screenshots of the same size differ by more than
// a third in some colour: the edges of letters placed a fraction of a pixel
// apart stay below that.
async function differingPixels(page, a, b) {
  return page.evaluate(
    async ([first, second]) => {
      const pixels = async (png) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height);
      };
      const [x, y] = [await pixels(first), await pixels(second)];
      if (x.width !== y.width || x.height !== y.height) return Infinity;
      let count = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        const most = Math.max(
          ...[0, 1, 2].map((c) => Math.abs(x.data[i + c] - y.data[i + c])),
        );
        if (most > 85) count++;
      }
      return count;
    },
    [a.toString("base64"), b.toString("base64")],
  );
}

// A launch file of the workspace, shared or local.
function writeLaunch(workspace, name, shared, lines = "") {
  const folder = join(
    workspace,
    ".vantrel",
    ...(shared ? ["launches"] : ["local", "launches"]),
  );
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `${name}.conf`), lines);
}

test("a right-to-left launch name keeps its scope on its right", async () => {
  // Each name, and the text it must look like: the name as it is drawn, in
  // left-to-right order, then its scope.
  const cases = [
    ["\u202Eevil-rtl", "ltr-live (shared)"],
    ["שלום-hebrew", "\u202Dhebrew-םולש\u202C (shared)"],
    ["\u2069\u202Eevil-rtl", "ltr-live (shared)"],
  ];
  await withApp(
    ({ workspace }) => {
      for (const [name] of cases) writeLaunch(workspace, name, true);
      return [workspace];
    },
    async ({ page, server, errors }) => {
      await page.locator(".app-layout").waitFor();
      const select = page.locator(".launch-bar select");
      for (const [name, looks] of cases) {
        await select.selectOption(`shared:${name}`);
        await page.mouse.move(0, 0);
        const drawn = await select.screenshot();
        // The same select with the option's text replaced by what it should
        // look like: the same pixels, but for the edges of letters.
        await select.evaluate(
          (s, text) => (s.selectedOptions[0].textContent = text),
          looks,
        );
        const expected = await select.screenshot();
        assert.equal(
          await differingPixels(page, drawn, expected),
          0,
          `${JSON.stringify(name)} is not drawn as "${looks}"`,
        );
        await eventually(async () =>
          (await server.shown()).title?.includes(name),
        );
        assert.match(
          (await server.shown()).title,
          /^workspace: \u2068+.*\u2069+ - Vantrel$/u,
        );
      }
      assert.deepEqual(errors, []);
    },
  );
});

test("the copy button and the clear-cache dialog keep their size and place", async () => {
  await withApp(
    ({ home, workspace }) => {
      installLauncher(home);
      return [workspace];
    },
    async ({ page, errors }) => {
      await page.locator(".app-layout").waitFor();
      await page
        .context()
        .grantPermissions(["clipboard-read", "clipboard-write"], {
          origin: new URL(page.url()).origin,
        });
      const box = (locator) => locator.boundingBox();

      await page.getByRole("button", { name: "Show Command" }).click();
      const copy = page.locator(".dialog-footer button.primary");
      const close = page.locator(".dialog-footer button", { hasText: "Close" });
      const before = [await box(copy), await box(close)];
      await copy.click();
      await eventually(async () => (await copy.textContent()) === "Copied!");
      assert.deepEqual([await box(copy), await box(close)], before);
      await eventually(
        async () => (await copy.textContent()) === "Copy to clipboard",
        { timeout: 15000 },
      );
      assert.deepEqual(await box(copy), before[0]);
      await page.keyboard.press("Escape");

      await page.getByRole("button", { name: "Clear Cache" }).click();
      const dialog = page.locator(".dialog");
      const clear = page.locator(".dialog-footer button.danger");
      const header = page.locator(".dialog-header");
      const opened = await box(dialog);
      const clearBox = await box(clear);
      await page.getByRole("checkbox").check();
      assert.equal(await clear.textContent(), "Clear All");
      assert.deepEqual(await box(clear), clearBox);
      await clear.click();
      await page.locator(".result").waitFor();
      // It grew downwards: its top, header and buttons' widths stayed.
      const grown = await box(dialog);
      assert.equal(grown.y, opened.y);
      assert.ok(grown.height > opened.height);
      assert.deepEqual((await box(header)).y, opened.y + 1);
      assert.equal((await box(clear)).width, clearBox.width);
      assert.deepEqual(errors, []);
    },
  );
});

for (const deviceScaleFactor of [1, 2]) {
  test(`every select shows its longest option whole at scale ${deviceScaleFactor}`, async () => {
    await withApp(
      ({ workspace }) => {
        writeLaunch(
          workspace,
          "default",
          false,
          "agent copilot\ngpu auto\nhost-agents-config rw\nvolume /a:/b:rw\n",
        );
        return [workspace];
      },
      async ({ page, errors }) => {
        await page.locator(".app-layout").waitFor();
        for (const title of ["Volumes", "Configuration"])
          await page.locator(".section-header", { hasText: title }).click();
        // Each select beside a copy of itself that takes the width its
        // options ask for: it is at least that wide.
        const narrow = await page.locator("select").evaluateAll((selects) =>
          selects
            .map((select) => {
              const copy = select.cloneNode(true);
              copy.style.cssText =
                "position: absolute; width: auto; min-width: 0; max-width: none";
              select.after(copy);
              const needed = copy.getBoundingClientRect().width;
              copy.remove();
              const has = select.getBoundingClientRect().width;
              return {
                select: select.getAttribute("aria-label") ?? select.id,
                has,
                needed,
              };
            })
            .filter(({ has, needed }) => has + 0.5 < needed),
        );
        assert.equal(await page.locator("select").count(), 5);
        assert.deepEqual(narrow, []);
        assert.deepEqual(
          await page
            .locator("select")
            .evaluateAll((selects) =>
              selects.map((s) => s.selectedOptions[0]?.textContent),
            ),
          ["default (local)", "copilot", "Auto-detect", "rw", "Read-write"],
        );
        assert.deepEqual(errors, []);
      },
      { deviceScaleFactor },
    );
  });
}

test("the eye of an environment row is drawn, and says what it does", async () => {
  await withApp(
    ({ workspace }) => {
      writeLaunch(
        workspace,
        "default",
        false,
        "env SHOWN=1\n# @hidden\nenv SECRET=2\n",
      );
      return [workspace];
    },
    async ({ page, errors }) => {
      await page.locator(".app-layout").waitFor();
      await page
        .locator(".section-header", { hasText: "Environment Variables" })
        .click();
      for (const [name, crossed] of [
        ["Hide value", false],
        ["Show value", true],
      ]) {
        const eye = page.getByRole("button", { name, exact: true });
        assert.equal(await eye.getAttribute("data-tooltip"), name);
        const drawing = await eye.evaluate((button) => {
          const svg = button.querySelector("svg");
          const { width, height } = svg.getBoundingClientRect();
          return {
            width,
            height,
            paths: svg.querySelectorAll("path").length,
            text: button.textContent.trim(),
          };
        });
        assert.ok(
          drawing.width >= 12 && drawing.height >= 12,
          JSON.stringify(drawing),
        );
        assert.equal(drawing.paths, crossed ? 2 : 1);
        assert.equal(drawing.text, "");
        // It shows: the button looks different without it (a glyph that a
        // font lacks would not).
        await page.mouse.move(0, 0);
        const shown = await eye.screenshot();
        await eye.evaluate(
          (button) => (button.querySelector("svg").style.visibility = "hidden"),
        );
        const ink = await differingPixels(page, shown, await eye.screenshot());
        assert.ok(ink > 20, `the eye of "${name}" draws ${ink} pixels`);
        await eye.evaluate(
          (button) => (button.querySelector("svg").style.visibility = ""),
        );
      }
      assert.deepEqual(errors, []);
    },
  );
});
