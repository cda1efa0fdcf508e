// What the web tests and benchmarks share: the site served on 127.0.0.1 by hosts/web/serve.py,
// Debian's Chromium started headless on a fresh profile (software WebGL 2), and the game's test
// mode driven through the page (a script played, its trace and saved pictures read back).
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");

// The chromium on PATH, or the one CRUSTAROO_CHROMIUM names.
export function findChromium() {
  const named = process.env.CRUSTAROO_CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  return null;
}

export async function serve(site) {
  const work = mkdtempSync(path.join(tmpdir(), "crustaroo-serve-"));
  const ready = path.join(work, "address");
  const server = spawn("python3", [path.join(root, "hosts/web/serve.py"), site, "--port", "0", "--ready-file", ready],
                       { stdio: ["ignore", "ignore", "inherit"] });
  let exited = null;
  server.on("exit", (code) => { exited = code; });
  // The server writes its address once it listens: wait for that file, or for the server to end.
  await new Promise((resolve, reject) => {
    const look = () => {
      if (existsSync(ready)) return resolve();
      if (exited !== null) return reject(new Error("the web server ended (" + exited + ") before it listened"));
      setTimeout(look, 20);
    };
    look();
  });
  const address = readFileSync(ready, "utf8");
  return {
    address,
    async close() {
      server.kill();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

export async function launch() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error("no chromium on PATH (apt-get install chromium, or set CRUSTAROO_CHROMIUM)");
  const profile = mkdtempSync(path.join(tmpdir(), "crustaroo-chromium-"));
  const asRoot = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    // Chromium's sandbox stays on, but for root, for whom Chromium will not start with it.
    chromiumSandbox: !asRoot,
    args: ["--headless=new", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
           "--autoplay-policy=user-gesture-required"],
    viewport: { width: 768, height: 1024 },
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Plays a script in the page's test mode. Resolves with the run's code and failure, its trace
// lines and the data folder's pictures (name -> PNG bytes).
export async function playScript(page, address, { script, seed, screen, extra = [] }) {
  await page.goto(address + "?test");
  await page.waitForFunction(() => window.crustarooPage && window.crustarooPage.waitingForTest);
  // No seed or screen: the script's own header lines give them (a recording's do).
  const args = ["--trace", ...(seed == null ? [] : ["--seed", String(seed)]), ...(screen == null ? [] : ["--screen", screen]),
                ...extra];
  await page.evaluate(([args, script]) => window.postMessage({ crustaroo: { args, script } }, location.origin),
                      [args, script]);
  const ended = await page.evaluate(() => window.crustarooPage.done);
  const trace = await page.evaluate(() => window.crustarooPage.trace);
  const pictures = await readPictures(page);
  return { ...ended, trace, pictures };
}

export async function readPictures(page) {
  const encoded = await page.evaluate(() => {
    const found = {};
    for (const name of FS.readdir("/data")) {
      if (!/\.png$/.test(name)) continue;
      const bytes = FS.readFile("/data/" + name);
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      found[name] = btoa(text);
    }
    return found;
  });
  return Object.fromEntries(Object.entries(encoded).map(([name, data]) => [name, Buffer.from(data, "base64")]));
}
