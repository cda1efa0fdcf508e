// The web build's benchmark figures, as JSON on standard output (scripts/bench merges them):
//   web_transfer_mb                 every file of the site once, compressed as the server sends it
//   web_first_frame_ms              page navigation to the title's first frame drawn, in Chromium
//   native_first_frame_ms           the native program started to its first frame, headless
//   web_first_frame_ratio_vs_native the two, median of the ratios of interleaved rounds
//   web_save_stall_frames           animation frames whose main-thread work is over budget (1.5
//                                   steady frames, at least 1/60 s) in the 60 after a save's tap at
//                                   the eating station, as played
//   web_save_worst_frame_ms         the longest of those frames' work
//   web_frame_ratio_vs_raw_webgl    200 textured 120 x 120 sprites (bench/PeerWorkload.h): the engine's
//                                   frame in the page against WebGL 2 alone (bench/web), median of
//                                   the ratios of interleaved rounds
//   web_peak_memory_mb              the wasm heap plus the page's JavaScript heap after a whole game
// Usage: node bench.mjs --site DIR --bench-site DIR --program CRUSTAROO [--rounds N] [--frames N]
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import { launch, playScript, root, serve } from "./driver.mjs";

const { values: o } = parseArgs({ options: { site: { type: "string" }, "bench-site": { type: "string" },
                                             program: { type: "string" }, rounds: { type: "string", default: "5" },
                                             frames: { type: "string", default: "300" } } });
if (!o.site || !o["bench-site"] || !o.program) {
  console.error("bench: --site, --bench-site and --program are needed");
  process.exit(2);
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function servedBytes(address, name) {
  return new Promise((resolve, reject) => {
    http.get(address + name, { headers: { "Accept-Encoding": "gzip" } }, (response) => {
      if (response.statusCode !== 200) { reject(new Error(name + ": HTTP " + response.statusCode)); return; }
      let bytes = 0;
      response.on("data", (chunk) => { bytes += chunk.length; });
      response.on("end", () => resolve(bytes));
    }).on("error", reject);
  });
}

// A pizza left at the eating station (played there in the test mode), continued as played; the
// page's animation frames timed around a touch on the save button.
async function saveStall(address) {
  const browser = await launch();
  try {
    const page = await browser.context.newPage();
    const game = readFileSync(path.join(root, "tests/e2e/whole-game.script"), "utf8");
    const script = game.slice(0, game.indexOf("# Eating")) + "expect scene AnBanh\nwait 1\n";
    const run = await playScript(page, address, { script, seed: 7, screen: "768x1024", extra: ["--out", "/run/shots"] });
    if (run.code !== 0) throw new Error("the game did not reach the eating station: " + run.failure);
    await page.goto(address + "?trace");
    const scene = (name) => page.waitForFunction((name) => window.crustarooPage.trace.some((l) => l.includes('"name":"' + name + '"')),
                                                 name, { timeout: 120000 });
    const frames = (count) => page.evaluate((count) => new Promise((resolve) => {
      const step = () => (--count <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), count);
    const cdp = await browser.context.newCDPSession(page);
    const tap = async (name) => {
      const at = await (await page.waitForFunction((name) => window.crustarooPage.locate(name), name)).jsonValue();
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
      await frames(2);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    };
    await scene("HomeScene");
    await frames(90);
    await tap("play-button");
    await scene("AnBanh");
    await frames(90);
    // The main thread's work in each animation frame, as the host times it.
    await page.evaluate(() => { window.crustarooPage.frameWork = []; });
    await frames(121);
    const before = await page.evaluate(() => window.crustarooPage.frameWork.length);
    await tap("save-button");
    await frames(61);
    await page.waitForFunction(() => window.crustarooPage.trace.some((l) => l.includes('"event":"picture"')), null,
                               { timeout: 120000 });
    const work = await page.evaluate(() => window.crustarooPage.frameWork);
    const steady = work.slice(0, before);
    const after = work.slice(before, before + 60);
    const budget = Math.max(1000 / 60, median(steady) * 1.5);
    if (process.env.CRUSTAROO_BENCH_VERBOSE)
      console.error("steady", median(steady).toFixed(2), "ms; after the tap", after.map((ms) => ms.toFixed(1)).join(" "));
    return { frames: after.filter((ms) => ms > budget).length, worst: Math.max(...after) };
  } finally {
    await browser.close();
  }
}

// The engine's sprite page and the raw WebGL 2 one, one after the other in each round.
async function spriteRatio(site, rounds, frames) {
  const peers = await serve(site);
  const browser = await launch();
  try {
    const frameMs = async (name) => {
      const page = await browser.context.newPage();
      try {
        await page.goto(peers.address + name + "?frames=" + frames);
        const result = await page.waitForFunction(() => window.result, null, { timeout: 300000 });
        return (await result.jsonValue()).frame_ms;
      } finally {
        await page.close();
      }
    };
    const ratios = [];
    for (let round = 0; round < rounds; ++round)
      ratios.push(await frameMs("engine-sprites.html") / await frameMs("raw-webgl.html"));
    return median(ratios);
  } finally {
    await browser.close();
    await peers.close();
  }
}

const work = mkdtempSync(path.join(tmpdir(), "crustaroo-web-bench-"));
const server = await serve(o.site);
const figures = {};
try {
  const { files } = JSON.parse(readFileSync(path.join(o.site, "version.json"), "utf8"));
  let bytes = await servedBytes(server.address, "");
  for (const name of files) if (name !== "index.html") bytes += await servedBytes(server.address, name);
  figures.web_transfer_mb = bytes / 1e6;

  const firstFrame = path.join(work, "first-frame.script");
  writeFileSync(firstFrame, "wait " + 1 / 60 + "\n");
  const webTimes = [], nativeTimes = [], ratios = [];
  for (let round = 0; round < Number(o.rounds); ++round) {
    const browser = await launch();   // a fresh profile: a first visit each round
    try {
      const page = await browser.context.newPage();
      await page.goto(server.address);
      const handle = await page.waitForFunction(() => window.crustarooPage && window.crustarooPage.firstFrameMs,
                                                null, { timeout: 120000 });
      webTimes.push(await handle.jsonValue());
    } finally {
      await browser.close();
    }
    const data = path.join(work, "native-" + round);
    const began = process.hrtime.bigint();
    const native = spawnSync(o.program, ["--headless", "--data-dir", data, "--seed", "7", "--script", firstFrame],
                             { env: { EGL_PLATFORM: "surfaceless", ...process.env } });
    if (native.status !== 0) throw new Error("the native first frame failed: " + native.stderr);
    nativeTimes.push(Number(process.hrtime.bigint() - began) / 1e6);
    ratios.push(webTimes.at(-1) / nativeTimes.at(-1));
  }
  figures.web_first_frame_ms = median(webTimes);
  figures.native_first_frame_ms = median(nativeTimes);
  figures.web_first_frame_ratio_vs_native = median(ratios);

  figures.web_frame_ratio_vs_raw_webgl = await spriteRatio(o["bench-site"], Number(o.rounds), o.frames);

  const stall = await saveStall(server.address);
  figures.web_save_stall_frames = stall.frames;
  figures.web_save_worst_frame_ms = stall.worst;

  const browser = await launch();
  try {
    const page = await browser.context.newPage();
    const script = readFileSync(path.join(root, "tests/e2e/whole-game.script"), "utf8");
    const run = await playScript(page, server.address, { script, seed: 7, screen: "768x1366", extra: ["--out", "/run/shots"] });
    if (run.code !== 0) throw new Error("the whole game failed: " + run.failure);
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const { metrics } = await cdp.send("Performance.getMetrics");
    const jsHeap = metrics.find((m) => m.name === "JSHeapTotalSize")?.value ?? 0;
    const wasmHeap = await page.evaluate(() => wasmMemory.buffer.byteLength);
    figures.web_peak_memory_mb = (wasmHeap + jsHeap) / 1e6;
  } finally {
    await browser.close();
  }
} finally {
  await server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(JSON.stringify(figures));
