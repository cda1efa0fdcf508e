// The page around the game: one tab plays at a time, the saved pictures and settings live in the
// browser's storage (IndexedDB, mounted where the game keeps its data and written back after
// every change), the canvas keeps the screen's shape in any window, the loading picture shows
// until the first frame, and the service worker keeps every file for offline play.
// ?test waits for a message {crustaroo: {args, script}} from the page itself (a test's driver)
// and plays that script as the headless host does; the trace lines gather in crustarooPage.trace.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const testMode = params.has("test");
  const DATA = "/data";
  const SCRIPT = "/run/test.script";
  const RECORDING = "/run/recording.script";
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const progress = document.getElementById("progress");

  function showMessage(text) {
    loading.hidden = true;
    document.getElementById("message-text").textContent = text;
    document.getElementById("message").hidden = false;
  }

  let endRun;
  const page = {
    trace: [],            // what the program printed: its trace lines in test mode
    errors: [],           // what it printed as errors
    ended: null,          // {code, failure} once a test run is over
    storage: "pending",   // "indexeddb", or "refused" when the browser keeps nothing
    done: new Promise((resolve) => { endRun = resolve; }),
    storageWrites: 0,     // finished writes of the data folder to IndexedDB
    storageFailures: 0,

    runEnded(code, failure) {
      page.ended = { code, failure };
      loading.hidden = true;
      page.flushStorage();
      page.storageSettled().then(() => endRun(page.ended));
    },
    started() {
      loading.hidden = true;
    },
    // The game lost its GL context: once what it kept is in storage and the browser gives a
    // context back, the page starts again.
    contextLost() {
      page.lostContext = true;
      const restored = new Promise((resolve) => canvas.addEventListener("webglcontextrestored", resolve, { once: true }));
      Promise.all([restored, page.storageSettled()]).then(() => location.reload());
    },
    firstFrameMs: null,   // since the page's navigation began, once the game's first frame is drawn
    firstFrameDrawn() {
      page.firstFrameMs = performance.now();
      // The service worker's copy of every file waits until the game is on screen: the first
      // visit's own downloads go first.
      if (window.crossOriginIsolated) registerWorker();
    },

    // The largest rectangle of the screen's shape in the window, centred (the page is the bars),
    // in device pixels; its size in pixels.
    fitCanvas(screenWidth, screenHeight) {
      const ratio = window.devicePixelRatio || 1;
      const key = innerWidth + "x" + innerHeight + "@" + ratio;
      if (fitted.key !== key) {
        const scale = Math.min(innerWidth / screenWidth, innerHeight / screenHeight);
        const wide = Math.max(1, Math.floor(screenWidth * scale));
        const high = Math.max(1, Math.floor(screenHeight * scale));
        canvas.style.width = wide + "px";
        canvas.style.height = high + "px";
        canvas.style.left = Math.floor((innerWidth - wide) / 2) + "px";
        canvas.style.top = Math.floor((innerHeight - high) / 2) + "px";
        canvas.width = Math.max(1, Math.round(wide * ratio));
        canvas.height = Math.max(1, Math.round(high * ratio));
        fitted.key = key;
      }
      return [canvas.width, canvas.height];
    },

    // The data folder to IndexedDB, now (after a change, when the page hides); changes made while
    // a write runs are written by the next one.
    flushStorage() {
      if (page.storage !== "indexeddb") return;
      sync.wanted = true;
      if (sync.running) return;
      sync.running = true;
      sync.wanted = false;
      const number = ++sync.started;
      let finished = false;
      const finish = (error) => {
        if (finished) return;
        finished = true;
        sync.current = null;
        sync.running = false;
        // Whoever asked before this write began hears how it went: it holds what they had.
        for (const waiter of sync.storing.filter((w) => w.after < number)) waiter.resolve(!error);
        sync.storing = sync.storing.filter((w) => w.after >= number);
        if (error) {
          page.storageFailures += 1;
          console.warn("storage: the browser did not keep the latest changes (" + error + ")");
        } else {
          page.storageWrites += 1;
        }
        if (sync.wanted) page.flushStorage();
        else for (const resolve of sync.waiting.splice(0)) resolve();
      };
      sync.current = { fail: finish };
      FS.syncfs(false, finish);
    },
    // Resolves with true once what the data folder holds now is in IndexedDB, false when the
    // browser refused it (its quota full, say); true at once where nothing is kept anyway.
    whenStored() {
      if (page.storage !== "indexeddb") return Promise.resolve(true);
      const asked = new Promise((resolve) => sync.storing.push({ after: sync.started, resolve }));
      page.flushStorage();
      return asked;
    },
    // Resolves once everything changed so far is in IndexedDB (or failed to get there).
    storageSettled() {
      if (!sync.running && !sync.wanted && !sync.scheduled) return Promise.resolve();
      return new Promise((resolve) => sync.waiting.push(resolve));
    },

    // What the game's host calls mean here: an address opens in a new tab; the pictures' folder
    // is this browser's storage, so its pictures download as PNG files.
    hostCall(method, argument) {
      if (method === "openAddress") {
        let address;
        try { address = new URL(argument); } catch (e) { return; }
        if (address.protocol === "https:" || address.protocol === "http:")
          window.open(address.href, "_blank", "noopener,noreferrer");
      } else if (method === "openFolder") {
        downloadPictures();
      } else if (method === "downloadPicture" && argument.startsWith(DATA + "/")) {
        page.downloadPicture(argument.slice(DATA.length + 1));
      }
    },
    // Where a node of the scene on show is, in page coordinates ({x, y}), or null.
    locate(nodePath) {
      const out = _malloc(16);
      try {
        const found = ccall("crustaroo_web_locate", "number", ["string", "number"], [nodePath, out]);
        const at = new Float64Array(wasmMemory.buffer, out, 2);   // the heap as it is now
        return found ? { x: at[0], y: at[1] } : null;
      } finally {
        _free(out);
      }
    },
    // With ?record: the script of this page's touches so far (the headless program, or this
    // page's ?test mode, plays it again), or null; downloadRecording() offers it as a file.
    recording() {
      try { return FS.readFile(RECORDING, { encoding: "utf8" }); } catch (e) { return null; }
    },
    downloadRecording() {
      const text = page.recording();
      if (text === null) return false;
      offerDownload(new Blob([text], { type: "text/plain" }), "crustaroo-recording.script");
      return true;
    },
    // A saved picture as a PNG file the browser downloads.
    downloadPicture(name) {
      if (!/^[A-Za-z0-9_-]+\.png$/.test(name)) return false;
      let bytes;
      try { bytes = FS.readFile(DATA + "/" + name); } catch (e) { return false; }
      offerDownload(new Blob([bytes], { type: "image/png" }), "crustaroo-" + name);
      return true;
    },
  };
  const fitted = { key: "" };
  const sync = { running: false, wanted: false, scheduled: false, waiting: [], started: 0, storing: [] };
  window.crustarooPage = page;

  function offerDownload(blob, fileName) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function downloadPictures() {
    let names = [];
    try { names = FS.readdir(DATA).filter((n) => /^IMGE_[0-9]+\.png$/.test(n)); } catch (e) { /* none */ }
    names.sort((a, b) => parseInt(a.slice(5), 10) - parseInt(b.slice(5), 10));
    if (names.length === 0) { window.alert("No pictures are saved yet."); return; }
    for (const name of names) page.downloadPicture(name);
  }

  // --- Storage: IndexedDB under the data folder ---

  function underData(path) {
    return typeof path === "string" && (path === DATA || path.startsWith(DATA + "/"));
  }
  function changed() {
    if (sync.scheduled) return;
    sync.scheduled = true;
    setTimeout(() => { sync.scheduled = false; page.flushStorage(); }, 0);
  }
  // Every change the program makes in the data folder (a file written and closed, renamed,
  // removed; a folder made) is written to IndexedDB right after, whichever thread made it.
  function watchDataFolder() {
    const wrap = (name, touches) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        if (touches.apply(null, arguments)) changed();
        return result;
      };
    };
    wrap("close", (stream) => stream && underData(stream.path) && (stream.flags & 3) !== 0);
    wrap("rename", (from, to) => underData(from) || underData(to));
    wrap("unlink", underData);
    wrap("rmdir", underData);
    wrap("mkdir", underData);
  }
  // The database can end a write back without a word to the file system's own code (a
  // transaction aborted as it commits, its quota full): the page hears the abort itself, so the
  // write counts as failed instead of never ending.
  function watchAborts() {
    const open = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function () {
      const transaction = open.apply(this, arguments);
      const current = sync.current;
      if (current) {
        transaction.addEventListener("abort", () =>
          current.fail(transaction.error || new DOMException("the write was aborted", "AbortError")));
      }
      return transaction;
    };
  }

  function mountStorage() {
    FS.mkdir(DATA);
    let mounted = false;
    try {
      if (!window.indexedDB) throw new Error("no IndexedDB");
      watchAborts();
      FS.mount(IDBFS, {}, DATA);
      mounted = true;
    } catch (e) {
      refuseStorage(e);
      return;
    }
    if (!mounted) return;
    addRunDependency("storage");
    FS.syncfs(true, (error) => {
      if (error) {
        try { FS.unmount(DATA); } catch (e) { /* left as it was */ }
        refuseStorage(error);
      } else {
        page.storage = "indexeddb";
        watchDataFolder();
      }
      removeRunDependency("storage");
    });
  }
  // A browser that keeps nothing (private mode, storage refused or unavailable): the data folder
  // takes no files, so a save fails as on a full disk and the child sees the failed-save sign.
  function refuseStorage(why) {
    console.warn("storage: this browser keeps nothing for the game (" + why + "); saving is off");
    page.storage = "refused";
    FS.chmod(DATA, 0o555);
  }

  // --- Starting the program ---

  function shapeForWindow() {
    // A window taller than halfway between 3:4 and 9:16 is a phone.
    return innerHeight / Math.max(1, innerWidth) >= 1.55 ? "768x1366" : "768x1024";
  }

  function load(args, files) {
    window.Module = {
      arguments: args,
      canvas,
      print(line) {
        page.trace.push(line);
        if (!testMode) console.log(line);
      },
      printErr(line) {
        page.errors.push(line);
        console.warn(line);
      },
      preRun: [() => {
        mountStorage();
        FS.mkdirTree("/run");
        for (const [path, text] of Object.entries(files)) FS.writeFile(path, text);
      }],
      setStatus(text) {
        const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
        if (m) progress.style.width = Math.round((100 * Number(m[1])) / Math.max(1, Number(m[2]))) + "%";
      },
      onAbort(what) {
        showMessage("The game stopped: " + what);
        page.runEnded(1, String(what));
      },
    };
    for (const src of ["assets.js", "crustaroo.js"]) {
      const script = document.createElement("script");
      script.src = src;
      script.async = false;   // the assets' loader runs first
      script.onerror = () => showMessage("The game's files could not be loaded (" + src + ").");
      document.body.appendChild(script);
    }
  }

  function start() {
    performance.mark("crustaroo-load");   // the program's files are asked for from here on
    const args = ["--data-dir", DATA + "/", "--assets", "/assets/"];
    if (!testMode) {
      // ?trace: the game's events gather in crustarooPage.trace, for tests of the page as played.
      const traced = params.has("trace") ? ["--trace"] : [];
      // ?record: the touches are written as a script, as the desktop's --record does (see recording()).
      const recorded = params.has("record") ? ["--record", RECORDING] : [];
      load(args.concat(["--screen", shapeForWindow()], traced, recorded), {});
      return;
    }
    // Only a message from this page itself starts a test.
    window.addEventListener("message", function onMessage(event) {
      if (event.source !== window || event.origin !== location.origin) return;
      const asked = event.data && event.data.crustaroo;
      if (!asked || !Array.isArray(asked.args) || !asked.args.every((a) => typeof a === "string")) return;
      window.removeEventListener("message", onMessage);
      const files = {};
      let testArgs = args.concat(["--headless"], asked.args);
      if (typeof asked.script === "string") {
        files[SCRIPT] = asked.script;
        testArgs = testArgs.concat(["--script", SCRIPT]);
      }
      load(testArgs, files);
    });
    page.waitingForTest = true;
  }

  // The browser may sound only after a touch: each touch lets it (again, after the page hid).
  for (const type of ["pointerdown", "pointerup", "touchend", "keydown"])
    document.addEventListener(type, () => window.crustarooAudio.unlock(), { capture: true, passive: true });
  // No page menu, drag or pinch under a child's hands.
  for (const type of ["contextmenu", "dragstart", "selectstart", "gesturestart"])
    document.addEventListener(type, (event) => event.preventDefault());
  // A page going away writes what it has.
  window.addEventListener("pagehide", () => page.flushStorage());

  // The game's files, kept by the service worker for offline play; it also gives the page the
  // isolation its threads need when the server does not.
  let registering = null;
  function registerWorker() {
    if (registering) return registering;
    if (!("serviceWorker" in navigator)) return Promise.resolve(null);
    registering = navigator.serviceWorker.register("sw.js").catch((error) => {
      console.warn("offline: the service worker did not start (" + error + ")");
      return null;
    });
    return registering;
  }

  function whenIsolated(then) {
    if (window.crossOriginIsolated) { then(); return; }
    // Once the service worker controls the page, its responses carry the isolation headers.
    if ("serviceWorker" in navigator && !sessionStorage.getItem("crustaroo-isolating")) {
      sessionStorage.setItem("crustaroo-isolating", "1");
      navigator.serviceWorker.ready.then(() => location.reload());
      return;
    }
    showMessage("This browser cannot run the game from here: it needs a page with cross-origin isolation.");
  }

  // One tab plays; another says so and starts by itself once the first one is closed.
  function withTheGameLock(then) {
    if (!navigator.locks) { then(); return; }
    navigator.locks.request("crustaroo-game", { ifAvailable: true }, (lock) => {
      if (!lock) {
        showMessage("Crustaroo is already open in another tab or window. Close it to play here.");
        page.otherTab = true;
        navigator.locks.request("crustaroo-game", () => { location.reload(); return new Promise(() => {}); });
        return undefined;
      }
      then();
      return new Promise(() => {});   // held while the page lives
    });
  }

  if (!window.crossOriginIsolated) registerWorker();   // its answers bring the isolation
  whenIsolated(() => {
    sessionStorage.removeItem("crustaroo-isolating");
    withTheGameLock(start);
  });
})();
