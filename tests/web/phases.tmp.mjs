import { launch, serve } from "./driver.mjs";
const server = await serve(process.argv[2]);
for (let round = 0; round < 3; ++round) {
  const browser = await launch();
  const page = await browser.context.newPage();
  page.on("console", (m) => { if (round === 0) console.log("console:", m.text()); });
  await page.goto(server.address);
  await page.waitForFunction(() => window.crustarooPage && window.crustarooPage.firstFrameMs, null, { timeout: 120000 });
  const r = await page.evaluate(() => ({
    first: crustarooPage.firstFrameMs,
    res: performance.getEntriesByType("resource").map((e) => [e.name.split("/").pop(), Math.round(e.startTime), Math.round(e.responseEnd), e.transferSize]),
    marks: performance.getEntriesByType("mark").map((e) => [e.name, Math.round(e.startTime)]),
    nav: Math.round(performance.getEntriesByType("navigation")[0].domContentLoadedEventEnd),
  }));
  console.log(JSON.stringify(r));
  await browser.close();
}
await server.close();
