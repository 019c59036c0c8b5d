// The page by keyboard alone: the dialogs hold the focus and open one at a
// time, Escape closes what is open, and Tab reaches every control, the
// icon-only ones included.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { eventually, installLauncher, withApp } from "./harness.mjs";

// The focused control as "tag:name", or "body".
const focused = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    if (!e || e === document.body) return "body";
    const name =
      e.getAttribute("aria-label") ||
      e.closest("label")?.textContent.trim() ||
      e.placeholder ||
      e.textContent.trim();
    return `${e.tagName.toLowerCase()}:${name}`;
  });

// Presses `key` `times` times and answers where the focus went each time.
async function walk(page, key, times) {
  const seen = [];
  for (let i = 0; i < times; i++) {
    await page.keyboard.press(key);
    seen.push(await focused(page));
  }
  return seen;
}

test("dialogs take the focus, keep Tab inside, give it back, and open one at a time", async () => {
  await withApp(
    ({ home, workspace }) => {
      installLauncher(home);
      return [workspace];
    },
    async ({ page, server, errors }) => {
      await page.locator(".app-layout").waitFor();
      const overlays = page.locator(".overlay");

      await page.getByRole("button", { name: "Clear Cache" }).focus();
      await page.keyboard.press("Enter");
      await overlays.waitFor();
      assert.equal(await focused(page), "input:Clear all workspaces (global)");
      const ring = [
        "button:Clear",
        "button:Close",
        "button:Close",
        "input:Clear all workspaces (global)",
      ];
      assert.deepEqual(await walk(page, "Tab", 8), [...ring, ...ring]);
      assert.deepEqual(await walk(page, "Shift+Tab", 4), [
        "button:Close",
        "button:Close",
        "button:Clear",
        "input:Clear all workspaces (global)",
      ]);
      // Enter on every control the keyboard reaches from here: no second
      // dialog opens behind this one (Close and ✕ are left to the end).
      await page.keyboard.press("Space");
      await page.keyboard.press("Tab");
      assert.equal(await focused(page), "button:Clear All");
      await page.keyboard.press("Enter");
      await page.locator(".result").waitFor();
      for (let i = 0; i < 6; i++) {
        await page.keyboard.press("Tab");
        if ((await focused(page)) !== "button:Close")
          await page.keyboard.press("Enter");
      }
      assert.equal(await overlays.count(), 1);
      assert.ok(
        await page.evaluate(
          () => document.activeElement.closest(".dialog") !== null,
        ),
      );

      await page.keyboard.press("Escape");
      await eventually(async () => (await overlays.count()) === 0);
      assert.equal(await focused(page), "button:Clear Cache");

      await page.keyboard.press("Tab");
      assert.equal(await focused(page), "button:Show Command");
      await page.keyboard.press("Enter");
      await overlays.waitFor();
      assert.equal(await focused(page), "button:Copy to clipboard");
      // The command's block may take a stop of its own where it scrolls.
      const stops = (await walk(page, "Tab", 8)).filter(
        (stop) => !stop.startsWith("div:"),
      );
      assert.deepEqual(stops.slice(0, 4), [
        "button:Close",
        "button:Close",
        "button:Copy to clipboard",
        "button:Close",
      ]);
      assert.equal(await overlays.count(), 1);
      await page.keyboard.press("Escape");
      await eventually(async () => (await overlays.count()) === 0);
      assert.equal(await focused(page), "button:Show Command");

      // The ✕ closes too, and focus goes back all the same.
      await page.keyboard.press("Enter");
      await overlays.waitFor();
      await page.keyboard.press("Shift+Tab");
      assert.equal(await focused(page), "button:Close");
      assert.equal(
        await page.evaluate(
          () => document.activeElement.closest(".dialog-header") !== null,
        ),
        true,
      );
      await page.keyboard.press("Enter");
      await eventually(async () => (await overlays.count()) === 0);
      assert.equal(await focused(page), "button:Show Command");
      assert.deepEqual((await server.shown()).messages, []);
      assert.deepEqual(errors, []);
    },
  );
});

test("Escape closes the preset lists and the recent list; Tab out of a list closes it", async () => {
  await withApp(
    ({ root, home, workspace }) => {
      const other = join(root, "other");
      mkdirSync(other);
      mkdirSync(join(home, ".vantrel"));
      const workspaces = [
        { path: workspace, displayName: "" },
        { path: other, displayName: "Other" },
      ];
      writeFileSync(
        join(home, ".vantrel", "workspaces.json"),
        JSON.stringify({ workspaces, lastUsed: workspace }),
      );
      return [workspace];
    },
    async ({ page, errors }) => {
      await page.locator(".app-layout").waitFor();
      const lists = page.locator(".combo-dropdown");
      const memory = page.getByLabel("Memory");
      const cpus = page.getByLabel("CPUs");

      // Tabbing in from Args opens the Memory list; Tab walks into it.
      await page.getByPlaceholder("e.g. -p").focus();
      await page.keyboard.press("Tab");
      assert.ok(await memory.evaluate((e) => e === document.activeElement));
      assert.equal(await lists.count(), 1);
      assert.deepEqual(await walk(page, "Tab", 2), [
        "button:auto",
        "button:4g",
      ]);
      assert.equal(await lists.count(), 1);
      await page.keyboard.press("Escape");
      assert.equal(await lists.count(), 0);
      assert.ok(await memory.evaluate((e) => e === document.activeElement));
      // The arrow key opens it again from the field; Escape there closes it.
      await page.keyboard.press("ArrowDown");
      assert.equal(await lists.count(), 1);
      await page.keyboard.press("Escape");
      assert.equal(await lists.count(), 0);
      assert.ok(await memory.evaluate((e) => e === document.activeElement));

      // Leaving a list with Tab closes it; the next field opens its own.
      await page.keyboard.press("ArrowDown");
      await walk(page, "Tab", 12);
      assert.ok(await cpus.evaluate((e) => e === document.activeElement));
      assert.equal(await lists.count(), 1);
      assert.equal(
        await page
          .locator(".combo", { has: cpus })
          .locator(".combo-dropdown")
          .count(),
        1,
      );
      // Enter on a preset chooses it and hands focus back to the field.
      await walk(page, "Tab", 3);
      await page.keyboard.press("Enter");
      assert.equal(await cpus.inputValue(), "2");
      assert.equal(await lists.count(), 0);
      assert.ok(await cpus.evaluate((e) => e === document.activeElement));
      await page.keyboard.press("Shift+Tab");
      await page.keyboard.press("Escape");
      assert.equal(await lists.count(), 0);
      await page.keyboard.press("Shift+Tab");
      assert.equal(
        await lists.count(),
        0,
        "a list was left open behind the focus",
      );

      // The recent-workspaces list: Enter opens, Escape closes and focus
      // goes back to its toggle.
      const recents = page.locator(".recents-dropdown");
      const toggle = page.getByRole("button", { name: "Recent workspaces" });
      await toggle.focus();
      await page.keyboard.press("Enter");
      await recents.waitFor();
      assert.deepEqual(await walk(page, "Tab", 1), [
        `button:${await page.locator(".recent-item").first().textContent()}`,
      ]);
      await page.keyboard.press("Escape");
      assert.equal(await recents.count(), 0);
      assert.ok(await toggle.evaluate((e) => e === document.activeElement));
      await page.keyboard.press("Enter");
      await recents.waitFor();
      await walk(page, "Tab", 3);
      assert.equal(await recents.count(), 0);
      assert.equal(await focused(page), "input:Display name (optional)");
      assert.deepEqual(errors, []);
    },
  );
});

test("Tab reaches every control in page order, the icon-only ones included, and they work by keyboard", async () => {
  await withApp(
    ({ home, workspace }) => {
      installLauncher(home);
      mkdirSync(join(workspace, ".vantrel", "config.gpu"), { recursive: true });
      return [workspace];
    },
    async ({ page, errors }) => {
      await page.locator(".app-layout").waitFor();
      await page.getByLabel("Agent").selectOption("claude");
      for (const header of await page.locator(".section-header").all())
        await header.click();
      for (const add of [
        "Add port mapping",
        "Add volume mount",
        "Add environment variable",
      ])
        await page.getByRole("button", { name: add }).click();

      // Every control that takes focus, in page order: the presets' toggles
      // are left out on purpose (the field opens its list), and of a radio
      // group only the checked one is a stop.
      const expected = await page.evaluate(() =>
        [...document.querySelectorAll("button, input, select")]
          .filter(
            (e) =>
              !e.disabled &&
              e.tabIndex >= 0 &&
              !(e.type === "radio" && !e.checked),
          )
          .map(
            (e) =>
              e.getAttribute("aria-label") ||
              e.closest("label")?.textContent.trim() ||
              e.placeholder ||
              e.textContent.trim(),
          ),
      );
      assert.ok(expected.length > 40);
      await page.locator(".workspace-bar input").first().focus();
      const reached = [await focused(page)];
      for (
        let i = 0;
        i < 200 && !reached.at(-1).endsWith(":Show Command");
        i++
      ) {
        await page.keyboard.press("Tab");
        reached.push(await focused(page));
      }
      // The combo boxes' presets are reached too, while their list is open.
      const stops = reached
        .filter((stop) => !/^button:(auto|\d+[g%]?)$/.test(stop))
        .map((stop) => stop.replace(/^\w+:/, ""));
      assert.deepEqual(stops, expected);
      for (const name of [
        "New launch",
        "Delete",
        "Remove port mapping",
        "Choose host folder",
        "Hide value",
        "Add environment variable",
      ])
        assert.ok(stops.includes(name), `"${name}" is not reached`);

      // An icon-only control works from the keyboard.
      const value = page.getByRole("textbox", { name: "Value", exact: true });
      assert.equal(await value.getAttribute("type"), "text");
      await page.getByRole("button", { name: "Hide value" }).focus();
      await page.keyboard.press("Enter");
      await eventually(
        async () => (await value.getAttribute("type")) === "password",
      );
      assert.equal(await focused(page), "button:Show value");
      await page.keyboard.press("Space");
      await eventually(
        async () => (await value.getAttribute("type")) === "text",
      );
      assert.deepEqual(errors, []);
    },
  );
});
