// The whole-game script played by the web build in headless Chromium and by the native headless
// program with the same seed and screen: the two traces must be equal line by line (the data
// folder's name aside), and every saved picture must decode and match the native one within the
// tolerance below (the browser's WebGL and the native GL rasterise edges differently).
// Usage: node whole-game.mjs --site DIR --program CRUSTAROO --script FILE --screen WxH --seed N --work DIR
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";
import { launch, playScript, serve } from "./driver.mjs";
import { comparePictures, decodePng } from "./png.mjs";

// A channel may differ by this much on average, and this share of pixels by more than 48 levels.
const MEAN_TOLERANCE = 2.0;
const FAR_SHARE_TOLERANCE = 0.01;

const { values: o } = parseArgs({ options: {
  site: { type: "string" }, program: { type: "string" }, script: { type: "string" },
  screen: { type: "string" }, seed: { type: "string", default: "7" }, work: { type: "string" } } });
for (const key of ["site", "program", "script", "screen", "work"])
  if (!o[key]) { console.error("whole-game: --" + key + " is needed"); process.exit(2); }

rmSync(o.work, { recursive: true, force: true });
const nativeData = path.join(o.work, "native-data");
mkdirSync(nativeData, { recursive: true });

// The data folder's place is the one thing the hosts may name differently.
const normalise = (line, folder) => line.split(JSON.stringify(folder).slice(1, -1)).join("<data>/");

const native = spawnSync(o.program, ["--headless", "--screen", o.screen, "--seed", o.seed, "--data-dir", nativeData + "/",
                                     "--script", o.script, "--trace", "--out", path.join(o.work, "native-shots")],
                         { encoding: "utf8", maxBuffer: 1 << 28, env: { EGL_PLATFORM: "surfaceless", ...process.env } });
if (native.status !== 0) {
  console.error("whole-game: the native run failed (" + native.status + "):\n" + native.stderr);
  process.exit(1);
}
const nativeTrace = native.stdout.split("\n").filter((l) => l.length > 0).map((l) => normalise(l, nativeData + "/"));

const server = await serve(o.site);
const browser = await launch();
let failures = 0;
const fail = (text) => { console.error("whole-game: " + text); ++failures; };
try {
  const page = await browser.context.newPage();
  page.on("pageerror", (error) => fail("the page threw: " + error.message));
  const web = await playScript(page, server.address, { script: readFileSync(o.script, "utf8"), seed: o.seed, screen: o.screen,
                                                 extra: ["--out", "/run/shots"] });
  if (web.code !== 0) fail("the web run ended with " + web.code + ": " + web.failure);
  const webTrace = web.trace.map((l) => normalise(l, "/data/"));
  writeFileSync(path.join(o.work, "native.trace"), nativeTrace.join("\n") + "\n");
  writeFileSync(path.join(o.work, "web.trace"), webTrace.join("\n") + "\n");
  const lines = Math.max(nativeTrace.length, webTrace.length);
  for (let i = 0; i < lines; ++i) {
    if (nativeTrace[i] === webTrace[i]) continue;
    fail("the traces part at line " + (i + 1) + " of " + nativeTrace.length + ":\n  native: " +
         (nativeTrace[i] ?? "(ended)") + "\n  web:    " + (webTrace[i] ?? "(ended)") + "\n  (both are in " + o.work + ")");
    break;
  }

  const nativePictures = readdirSync(nativeData).filter((n) => n.endsWith(".png")).sort();
  const webPictures = Object.keys(web.pictures).sort();
  if (nativePictures.join() !== webPictures.join())
    fail("the saved pictures differ: native " + nativePictures.join(", ") + "; web " + webPictures.join(", "));
  if (nativePictures.length === 0) fail("the script saved no picture");
  for (const name of nativePictures) {
    if (!web.pictures[name]) continue;
    writeFileSync(path.join(o.work, "web-" + name), web.pictures[name]);
    let ours, theirs;
    try {
      ours = decodePng(web.pictures[name]);
      theirs = decodePng(readFileSync(path.join(nativeData, name)));
    } catch (error) {
      fail(name + " does not decode: " + error.message);
      continue;
    }
    const d = comparePictures(ours, theirs);
    const summary = name + ": " + ours.width + "x" + ours.height + ", mean difference " + d.mean.toFixed(3) +
                    ", pixels far apart " + (100 * d.farShare).toFixed(3) + "%";
    if (!d.sameSize) fail(name + " is " + ours.width + "x" + ours.height + " on the web, " + theirs.width + "x" + theirs.height + " natively");
    else if (d.mean > MEAN_TOLERANCE || d.farShare > FAR_SHARE_TOLERANCE) fail(summary + " (more than the tolerance)");
    else console.log("whole-game: " + summary);
  }
  console.log("whole-game: " + webTrace.length + " trace lines " + (failures ? "checked" : "equal") + " on " + o.screen);
} finally {
  await browser.close();
  await server.close();
}
console.log(failures ? "0 passed, 1 failed" : "1 passed, 0 failed");
process.exit(failures ? 1 : 0);
