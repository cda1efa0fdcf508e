// The game as played in the page, in headless Chromium on a fresh profile for each case: real
// touches from the browser (the DevTools protocol's, two fingers at once), pictures that stay
// after a reload, a second tab, no network, storage refused, and the sound started by a touch.
// Every wait is for an event (a trace line, a frame, the page's own promise), never for a time.
// Usage: node page.mjs --site DIR [--case NAME]...   (every case when none is named)
import { readFileSync } from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";
import { launch, playScript, readPictures, root, serve } from "./driver.mjs";
import { decodePng } from "./png.mjs";

const { values: o } = parseArgs({ options: { site: { type: "string" }, case: { type: "string", multiple: true } } });
if (!o.site) { console.error("page: --site is needed"); process.exit(2); }
const wholeGame = readFileSync(path.join(root, "tests/e2e/whole-game.script"), "utf8");

class Failure extends Error {}
function check(ok, text) { if (!ok) throw new Failure(text); }

// --- Playing the page as a player does ---

async function openGame(page, address, query = "?trace") {
  await page.goto(address + query);
  await waitForTrace(page, /"event":"scene","name":"HomeScene"/);
}

// Resolves with the first trace line (from line `from` on) that matches, as the game prints it.
async function waitForTrace(page, pattern, from = 0) {
  const handle = await page.waitForFunction(([source, from]) => {
    const trace = window.crustarooPage && window.crustarooPage.trace;
    if (!trace) return false;
    const re = new RegExp(source);
    for (let i = from; i < trace.length; ++i) if (re.test(trace[i])) return { line: trace[i], index: i };
    return false;
  }, [pattern.source, from], { timeout: 120000 });
  return handle.jsonValue();
}

const traceLength = (page) => page.evaluate(() => window.crustarooPage.trace.length);

async function nextFrames(page, count = 1) {
  await page.evaluate((count) => new Promise((resolve) => {
    const step = () => (--count <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), count);
}

async function locate(page, name) {
  const at = await page.waitForFunction((name) => window.crustarooPage.locate(name), name, { timeout: 60000 });
  return at.jsonValue();
}

// Touches through the DevTools protocol, as a touch screen gives them to the page.
async function touchTap(cdp, page, at) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
  await nextFrames(page, 2);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await nextFrames(page, 1);
}

// A pizza left at the eating station (played there in the test mode), then the page opened again
// and Play touched, as a child comes back to it: the page, its touch session and the table's
// scene line.
async function playedToTheTable(context, address) {
  const page = await context.newPage();
  const toTheTable = wholeGame.slice(0, wholeGame.indexOf("# Eating")) + "expect scene AnBanh\nwait 1\n";
  const run = await playScript(page, address, { script: toTheTable, seed: 7, screen: "768x1024",
                                                extra: ["--out", "/run/shots"] });
  check(run.code === 0, "the game did not reach the eating station: " + run.failure);
  await page.reload();
  await openGame(page, address);
  const cdp = await context.newCDPSession(page);
  await nextFrames(page, 90);
  await touchTap(cdp, page, await locate(page, "play-button"));
  const table = await waitForTrace(page, /"event":"scene","name":"AnBanh"/);
  await nextFrames(page, 60);
  return { page, cdp, table };
}

// --- The cases ---

const cases = {
  // Two fingers at once on the dough station: one drags an ingredient into the bowl while the
  // other rests on the table; the ingredient lands (its sound plays) and the second finger
  // moves nothing.
  async touches({ context, address }) {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await openGame(page, address);
    await nextFrames(page, 90);   // the title's buttons come in
    await touchTap(cdp, page, await locate(page, "play-button"));
    const dough = await waitForTrace(page, /"event":"scene","name":"TronBanhScene"/);
    await nextFrames(page, 40);
    const from = await locate(page, "tray-item-0");
    const to = await locate(page, "bowl");
    const rest = { x: to.x + 150, y: to.y + 250 };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: from.x, y: from.y, id: 1 }] });
    await nextFrames(page, 1);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart",
      touchPoints: [{ x: from.x, y: from.y, id: 1 }, { x: rest.x, y: rest.y, id: 2 }] });
    for (let step = 1; step <= 20; ++step) {
      const x = from.x + ((to.x - from.x) * step) / 20, y = from.y + ((to.y - from.y) * step) / 20;
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove",
        touchPoints: [{ x, y, id: 1 }, { x: rest.x, y: rest.y, id: 2 }] });
      await nextFrames(page, 1);
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ x: rest.x, y: rest.y, id: 2 }] });
    await nextFrames(page, 1);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await waitForTrace(page, /"event":"sound","file":"cf_sound_(drip|flour|butter|sugar|egg)\.mp3"/, dough.index);
    // The first touch let the page sound: the browser's audio runs and has decoded the game's sounds.
    const audio = await page.evaluate(() => window.crustarooAudio.state());
    check(audio.context === "running", "the page's audio did not start with the first touch: " + JSON.stringify(audio));
    check(audio.decoded > 0, "no sound was decoded: " + JSON.stringify(audio));
  },

  // Two saves, then a reload: the gallery, opened with a touch, shows both pictures; each one
  // kept in the browser's storage decodes whole.
  async reload({ context, address }) {
    const page = await context.newPage();
    const run = await playScript(page, address, { script: wholeGame, seed: 7, screen: "768x1024",
                                                  extra: ["--out", "/run/shots"] });
    check(run.code === 0, "the whole game did not play: " + run.failure);
    check(await page.evaluate(() => window.crustarooPage.storage) === "indexeddb", "the page had no IndexedDB");
    await page.reload();
    await openGame(page, address);
    const kept = await readPictures(page);
    for (const name of ["IMGE_1.png", "IMGE_2.png"]) {
      check(kept[name], name + " was not kept across the reload");
      decodePng(kept[name]);   // throws on a torn picture
    }
    const cdp = await context.newCDPSession(page);
    await nextFrames(page, 90);
    const start = await traceLength(page);
    await touchTap(cdp, page, await locate(page, "gallery-button"));
    await waitForTrace(page, /"event":"scene","name":"GalleryScene"/, start);
    await waitForTrace(page, /"event":"page","number":2\b/, start);
  },

  // A save as played: a pizza left at the eating station (played there in the test mode) waits;
  // Play continues there, a touch on the save button keeps the picture (the worker thread writes
  // it while the frames go on), and after a reload the picture is in storage, whole.
  async save({ context, address }) {
    const { page, cdp, table } = await playedToTheTable(context, address);
    await touchTap(cdp, page, await locate(page, "save-button"));
    await waitForTrace(page, /"event":"picture","path":"\/data\/IMGE_1\.png"/, table.index);
    await page.evaluate(() => window.crustarooPage.storageSettled());
    await page.reload();
    await openGame(page, address);
    const kept = await readPictures(page);
    check(kept["IMGE_1.png"], "the picture saved as played was not kept across a reload");
    const picture = decodePng(kept["IMGE_1.png"]);
    check(picture.width === 768 && picture.height === 1024, "the kept picture is " + picture.width + "x" + picture.height);
    // A parent's copy (the gallery's card behind the gate asks the host for it): a PNG download.
    const downloading = page.waitForEvent("download");
    await page.evaluate(() => window.crustarooPage.hostCall("downloadPicture", "/data/IMGE_1.png"));
    const download = await downloading;
    check(download.suggestedFilename() === "crustaroo-IMGE_1.png", "the copy is named " + download.suggestedFilename());
    const copied = readFileSync(await download.path());
    check(Buffer.compare(copied, Buffer.from(kept["IMGE_1.png"])) === 0, "the copy is not the kept picture");
  },

  // Storage that fills after the game started (IndexedDB's quota reached as the picture is
  // written back): the save gives the failed-save sign, as a full disk does, not a picture that
  // a reload would not find; the picture is not left in the page's files either, and the save
  // button takes the next tap.
  async full({ context, address }) {
    const { page, cdp, table } = await playedToTheTable(context, address);
    // From here on every write back to the database is aborted before it commits, as a full quota does.
    await page.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () {
        const request = put.apply(this, arguments);
        const transaction = this.transaction;   // once every request of the write is made
        queueMicrotask(() => { try { transaction.abort(); } catch (e) { /* already over */ } });
        return request;
      };
    });
    for (let tap = 1; tap <= 2; ++tap) {
      await touchTap(cdp, page, await locate(page, "save-button"));
      await page.waitForFunction((count) => window.crustarooPage.errors.filter(
        (line) => /the storage did not keep IMGE_1\.png/.test(line)).length >= count, tap, { timeout: 120000 });
    }
    const trace = await page.evaluate(() => window.crustarooPage.trace);
    check(!trace.slice(table.index).some((line) => /"event":"picture"/.test(line)), "a picture the storage refused was reported kept");
    const files = await page.evaluate(() => FS.readdir("/data"));
    check(!files.includes("IMGE_1.png"), "the refused picture stayed in the page's files: " + files.join(" "));
  },

  // ?record writes the page's touches as a script, as the desktop's --record does: played again
  // in the test mode it gives the same scenes and sounds as the page played by touch.
  async record({ context, address }) {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await openGame(page, address, "?trace&record");
    await nextFrames(page, 90);
    await touchTap(cdp, page, await locate(page, "play-button"));
    await waitForTrace(page, /"event":"scene","name":"TronBanhScene"/);
    await nextFrames(page, 30);
    const from = await locate(page, "tray-item-0"), to = await locate(page, "bowl");
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: from.x, y: from.y, id: 1 }] });
    for (let step = 1; step <= 12; ++step) {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{
        x: from.x + ((to.x - from.x) * step) / 12, y: from.y + ((to.y - from.y) * step) / 12, id: 1 }] });
      await nextFrames(page, 1);
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    const landed = await waitForTrace(page, /"event":"sound","file":"cf_sound_(drip|flour|butter|sugar|egg)\.mp3"/);
    await touchTap(cdp, page, { x: 5, y: 5 });   // one more touch: the recording has every frame up to the landing
    const recording = await page.evaluate(() => window.crustarooPage.recording());
    check(recording && /^seed -?\d+$/m.test(recording) && /^down /m.test(recording), "no recording: " + recording);
    const played = await page.evaluate(() => window.crustarooPage.trace);
    const events = (lines) => lines.filter((l) => /"event":"(scene|sound)"/.test(l)).map((l) => l.replace(/"frame":\d+,?/, ""));
    // Played again on a browser of its own: the same empty storage the recorded game began with.
    const other = await launch();
    let replay;
    try {
      replay = await playScript(await other.context.newPage(), address, { script: recording, seed: null, screen: null });
    } finally {
      await other.close();
    }
    check(replay.code === 0, "the recording did not play again: " + replay.failure);
    const want = events(played.slice(0, landed.index + 1));
    const got = events(replay.trace).slice(0, want.length);
    check(JSON.stringify(got) === JSON.stringify(want),
          "the recording played again differs:\n  page:   " + want.join("\n          ") + "\n  replay: " + got.join("\n          "));
  },

  // A save cut short by closing the page, at several moments after the tap: what storage holds
  // afterwards is each picture whole, or none; the game opens again and plays.
  async closed({ context, address }) {
    const toTheTable = wholeGame.slice(0, wholeGame.indexOf("# Eating")) + "expect scene AnBanh\nwait 1\n";
    for (const framesAfterTap of [0, 3, 12]) {
      // A kept picture ends the pizza: each round leaves one at the table first.
      const setup = await context.newPage();
      const run = await playScript(setup, address, { script: toTheTable, seed: 7, screen: "768x1024",
                                                     extra: ["--out", "/run/shots"] });
      check(run.code === 0, "the game did not reach the eating station: " + run.failure);
      await setup.close();
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await openGame(page, address);
      await nextFrames(page, 90);
      await touchTap(cdp, page, await locate(page, "play-button"));
      await waitForTrace(page, /"event":"scene","name":"AnBanh"/);
      await nextFrames(page, 60);
      const at = await locate(page, "save-button");
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
      await nextFrames(page, 2);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      if (framesAfterTap) await nextFrames(page, framesAfterTap);
      await page.close();
      const again = await context.newPage();
      await openGame(again, address);
      for (const [name, bytes] of Object.entries(await readPictures(again))) {
        try { decodePng(bytes); } catch (error) {
          throw new Failure(name + " is torn after a close " + framesAfterTap + " frames after the tap: " + error.message);
        }
      }
      // The next round starts from the title with no pizza waiting, whatever this one left.
      await again.evaluate(() => {
        for (const name of ["pizza.json", "pizza-base.png"]) try { FS.unlink("/data/" + name); } catch (e) { /* none */ }
        return window.crustarooPage.storageSettled();
      });
      await again.close();
    }
  },

  // The page hidden (another tab, the screen off) holds the sound and the game as the desktop's
  // minimise does; shown again, both go on.
  async hidden({ context, address }) {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await openGame(page, address);
    await nextFrames(page, 90);
    await touchTap(cdp, page, await locate(page, "play-button"));
    await waitForTrace(page, /"event":"scene","name":"TronBanhScene"/);
    const visibility = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    let start = await traceLength(page);
    await visibility(true);
    await waitForTrace(page, /"event":"audio","op":"pause-all"/, start);
    await page.waitForFunction(() => window.crustarooAudio.state().context === "suspended");
    start = await traceLength(page);
    await visibility(false);
    await waitForTrace(page, /"event":"audio","op":"resume-all"/, start);
    await page.waitForFunction(() => window.crustarooAudio.state().context === "running");
  },

  // The GL context lost mid-game (as a tablet short of memory does): once the browser gives it
  // back, the page starts again and Play continues the pizza where it was.
  async context({ context, address }) {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await openGame(page, address);
    await nextFrames(page, 90);
    await touchTap(cdp, page, await locate(page, "play-button"));
    await waitForTrace(page, /"event":"scene","name":"TronBanhScene"/);
    await nextFrames(page, 30);
    const reloaded = page.waitForEvent("load");
    await page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      const lose = canvas.getContext("webgl2").getExtension("WEBGL_lose_context");
      // The browser gives the context back once the page has heard that it was lost.
      canvas.addEventListener("webglcontextlost", () => setTimeout(() => lose.restoreContext(), 0), { once: true });
      lose.loseContext();
    });
    await reloaded;
    await waitForTrace(page, /"event":"scene","name":"HomeScene"/);
    await nextFrames(page, 90);
    const start = await traceLength(page);
    await touchTap(cdp, page, await locate(page, "play-button"));
    await waitForTrace(page, /"event":"scene","name":"TronBanhScene"/, start);
  },

  // A second tab says the game is open elsewhere and plays once the first one is closed.
  async tabs({ context, address }) {
    const first = await context.newPage();
    await openGame(first, address);
    const second = await context.newPage();
    await second.goto(address + "?trace");
    await second.waitForFunction(() => window.crustarooPage && window.crustarooPage.otherTab === true);
    const said = await second.textContent("#message-text");
    check(/another tab/.test(said), "the second tab says '" + said + "'");
    check(await second.evaluate(() => window.crustarooPage.trace.length === 0), "the second tab started a game");
    await first.close();
    await second.waitForURL(/./);   // it reloads itself when the first tab lets go
    await waitForTrace(second, /"event":"scene","name":"HomeScene"/);
  },

  // After one visit the game opens and plays with the network gone.
  async offline({ context, address }) {
    const page = await context.newPage();
    await openGame(page, address);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.evaluate(() => new Promise((resolve) => {
      if (navigator.serviceWorker.controller) resolve();
      else navigator.serviceWorker.addEventListener("controllerchange", resolve);
    }));
    await context.setOffline(true);
    await openGame(page, address);
    const cdp = await context.newCDPSession(page);
    await nextFrames(page, 90);
    await touchTap(cdp, page, await locate(page, "play-button"));
    await waitForTrace(page, /"event":"scene","name":"TronBanhScene"/);
    await context.setOffline(false);
  },

  // A browser that keeps nothing (IndexedDB refused, as in some private modes): the game plays
  // to the two saves, which fail as on a full disk (no picture is kept), and home again: nothing
  // is stuck.
  async refused({ context, address }) {
    await context.addInitScript(() => {
      Object.defineProperty(window, "indexedDB", { value: undefined, configurable: true });
    });
    const page = await context.newPage();
    const toTheSaves = wholeGame.slice(0, wholeGame.indexOf("# Gallery")) + "wait 0.35\nexpect scene HomeScene\n";
    const run = await playScript(page, address, { script: toTheSaves, seed: 7, screen: "768x1024",
                                                  extra: ["--out", "/run/shots"] });
    check(run.code === 0, "the game got stuck or failed with storage refused: " + run.failure);
    check(await page.evaluate(() => window.crustarooPage.storage) === "refused", "the page did not see the refusal");
    check(!run.trace.some((l) => /"event":"picture"/.test(l)), "a picture was reported kept with no storage");
    check(Object.keys(run.pictures).length === 0, "pictures are in a folder that keeps nothing");
    check(run.trace.filter((l) => /"event":"scene","name":"HomeScene"/.test(l)).length === 2, "the game did not go home");
  },
};

const chosen = o.case && o.case.length ? o.case : Object.keys(cases);
let passed = 0, failed = 0;
const server = await serve(o.site);
try {
  for (const name of chosen) {
    if (!cases[name]) { console.error("page: no case '" + name + "' (" + Object.keys(cases).join(", ") + ")"); process.exit(2); }
    const browser = await launch();
    const errors = [];
    browser.context.on("weberror", (e) => errors.push(String(e.error())));
    try {
      await cases[name]({ context: browser.context, address: server.address });
      check(errors.length === 0, "the page threw: " + errors.join("; "));
      console.log("page." + name + ": passed");
      ++passed;
    } catch (error) {
      console.error("page." + name + ": FAILED: " + (error instanceof Failure ? error.message : error.stack));
      ++failed;
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}
console.log(passed + " passed, " + failed + " failed");
process.exit(failed ? 1 : 0);
