// A picture of the game as a browser shows it (the title, in a tablet-shaped window), for the
// README. Usage: node screenshot.mjs --site DIR --out FILE.png
import { parseArgs } from "node:util";
import { launch, serve } from "./driver.mjs";

const { values: o } = parseArgs({ options: { site: { type: "string" }, out: { type: "string" } } });
if (!o.site || !o.out) { console.error("screenshot: --site and --out are needed"); process.exit(2); }
const server = await serve(o.site);
const browser = await launch();
try {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 900, height: 1000 });
  await page.goto(server.address + "?trace");
  await page.waitForFunction(() => window.crustarooPage.trace.some((l) => l.includes('"name":"HomeScene"')));
  // The title's buttons have come in after two seconds of frames.
  await page.evaluate(() => new Promise((resolve) => {
    let frames = 150;
    const step = () => (--frames <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }));
  await page.screenshot({ path: o.out });
  console.log("screenshot: " + o.out);
} finally {
  await browser.close();
  await server.close();
}
