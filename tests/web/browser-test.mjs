// Plays the browser build in headless Chromium, driven over the DevTools protocol with real mouse,
// touch and key events, under a phone's autoplay rule: load, the sound started by one tap, splash,
// the terms and the ad consent in their iframes, home, play, puzzle 1 solved by clicks and by keys, a
// reload that resumes at puzzle 2 with 53 coins, Escape as back, a hidden tab pausing the game, the
// sandboxed more-apps page, a phone lying down (the page's GET buttons inside its frame, Escape after a
// click in it), a phone at DPR 3 (the canvas at device pixels), the manifest, a wide window
// letterboxed, many reloads in a row, an offline second visit, a new build taking over, solves and
// purchases kept across reloads and closed tabs 0.1-0.5 s after them, and a browser refusing storage.
// Fails on any error in the console. Screenshots of each step and the measured figures go to the
// output folder.
//   node --experimental-websocket tests/web/browser-test.mjs build/web [OUTPUT_DIR]
// PICTURO_WEB_RELOADS sets the number of reloads in a row (100), PICTURO_WEB_DURABILITY the rounds of
// a solve and two purchases each followed by a reload or a closed tab (6).
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const webDir = path.resolve(process.argv[2] || "build/web");
const outDir = path.resolve(process.argv[3] || path.join(path.dirname(webDir), "web-test"));
const reloads = Number(process.env.PICTURO_WEB_RELOADS || 100);
const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, "../..");
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });

const children = [];
// Everything the page printed, kept beside the screenshots.
const consoleLines = [];
const cleanups = [];
process.on("exit", () => {
  if (consoleLines.length) fs.writeFileSync(path.join(outDir, "console.log"), consoleLines.join("\n") + "\n");
  for (const c of children) if (c.exitCode === null) c.kill("SIGKILL");
  for (const f of cleanups) {
    try {
      f();
    } catch (e) {
      // A browser still writing its profile as it dies: the folder is in the temporary directory.
    }
  }
});

function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// Starts a process and resolves with the first match of `pattern` in its output.
function startAndWaitFor(cmd, args, pattern, stream, timeoutMs = 30000) {
  return new Promise((resolve, reject) => {
    const child = spawn(cmd, args, { stdio: ["ignore", "pipe", "pipe"] });
    children.push(child);
    let text = "";
    const timer = setTimeout(() => reject(new Error(`${cmd} did not start: ${text.slice(-2000)}`)), timeoutMs);
    child[stream].on("data", (d) => {
      text += d;
      const m = text.match(pattern);
      if (m) {
        clearTimeout(timer);
        resolve({ child, match: m });
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`${cmd} ended (${code}): ${text.slice(-2000)}`));
    });
  });
}

class Cdp {
  constructor(url) {
    this.ws = new WebSocket(url);
    this.next = 1;
    this.pending = new Map();
    this.handlers = [];
    this.ws.onmessage = (e) => {
      const msg = JSON.parse(e.data);
      if (msg.id && this.pending.has(msg.id)) {
        const { resolve, reject } = this.pending.get(msg.id);
        this.pending.delete(msg.id);
        if (msg.error) reject(new Error(JSON.stringify(msg.error)));
        else resolve(msg.result);
      } else if (msg.method) {
        for (const h of this.handlers) h(msg);
      }
    };
  }
  open() {
    return new Promise((resolve, reject) => {
      this.ws.onopen = resolve;
      this.ws.onerror = reject;
    });
  }
  send(method, params = {}, sessionId) {
    const id = this.next++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    this.ws.send(JSON.stringify(msg));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
  on(handler) {
    this.handlers.push(handler);
  }
}

async function main() {
  const started = Date.now();
  for (const f of ["index.html", "index.js", "index.wasm", "index.data"]) {
    if (!fs.existsSync(path.join(webDir, f))) throw new Error(`${webDir}/${f} is missing: run scripts/web`);
  }
  // The server's request log counts the bytes a visit transfers (the page's and its service worker's).
  const served = [];
  const serve = async (port, dir = webDir) => {
    const started = await startAndWaitFor(
      "python3",
      [path.join(root, "scripts/web-serve.py"), dir, String(port)],
      /http:\/\/127\.0\.0\.1:\d+\//,
      "stdout",
    );
    started.child.stderr.on("data", (d) => {
      for (const m of String(d).matchAll(/"GET ([^ ?"]+)[^"]*" 200 /g)) {
        const file = path.join(webDir, decodeURIComponent(m[1]).replace(/\/$/, "/index.html"));
        served.push([m[1], fs.existsSync(file) ? fs.statSync(file).size : 0]);
      }
    });
    return started;
  };
  let server = await serve(0);
  const address = server.match[0];
  const port = Number(new URL(address).port);

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "picturo-chromium-"));
  cleanups.push(() => fs.rmSync(profile, { recursive: true, force: true }));
  const flags = [
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-default-apps",
    // A phone's rule: sound starts only inside a user activation of the page.
    "--autoplay-policy=document-user-activation-required",
    `--user-data-dir=${profile}`,
    "--remote-debugging-port=0",
    "--window-size=540,960",
  ];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  const browser = await startAndWaitFor(
    process.env.PICTURO_CHROMIUM || "chromium",
    [...flags, "about:blank"],
    /DevTools listening on (ws:\/\/\S+)/,
    "stderr",
  );
  const cdp = new Cdp(browser.match[1]);
  await cdp.open();
  let targetId, sessionId;
  const send = (m, p) => cdp.send(m, p, sessionId);
  // A tab of the game's browser profile; a closed one is replaced by a new tab.
  const openTab = async () => {
    ({ targetId } = await cdp.send("Target.createTarget", { url: "about:blank" }));
    ({ sessionId } = await cdp.send("Target.attachToTarget", { targetId, flatten: true }));
    await send("Runtime.enable");
    await send("Log.enable");
    await send("Page.enable");
  };

  const problems = [];
  let blockedScriptExpected = false, offlineExpected = false;
  cdp.on((msg) => {
    if (msg.sessionId !== sessionId) return;
    if (msg.method === "Runtime.consoleAPICalled")
      consoleLines.push(msg.params.type + ": " + msg.params.args.map((a) => a.value ?? a.description).join(" "));
    if (msg.method === "Runtime.consoleAPICalled" && msg.params.type === "error") {
      problems.push("console error: " + msg.params.args.map((a) => a.value ?? a.description).join(" "));
    } else if (msg.method === "Runtime.exceptionThrown") {
      const d = msg.params.exceptionDetails;
      problems.push("exception: " + (d.exception?.description || d.text));
    } else if (msg.method === "Log.entryAdded" && msg.params.entry.level === "error") {
      // The test's own script put into a sandboxed page, refused as it must be.
      // Offline, the page's question for a new build finds no server, as it must.
      if (offlineExpected && /ERR_CONNECTION_REFUSED/.test(msg.params.entry.text)) return;
      if (blockedScriptExpected && /^Blocked script execution in .*because the document's frame is sandboxed/.test(msg.params.entry.text)) return;
      problems.push("browser error: " + msg.params.entry.text + " " + (msg.params.entry.url || ""));
    }
  });
  await openTab();

  const evaluate = async (expression) => {
    const r = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    return r.result.value;
  };
  const state = async () => {
    // One evaluation, so that the state and the document's mark come from the same document.
    const got = await evaluate(
      "[typeof Module !== 'undefined' && Module.calledRun && Module._picturo_state ? Module.UTF8ToString(Module._picturo_state()) : '', !!window.picturoBeforeReload]",
    );
    if (!got[0]) return null;
    const s = JSON.parse(got[0]);
    s.oldDocument = got[1];
    return s;
  };
  const find = async (filter) => {
    const text = await evaluate(
      `(() => { const p = Module.ccall("picturo_find", "string", ["string"], [${JSON.stringify(filter)}]); return p; })()`,
    );
    return JSON.parse(text);
  };
  const waitFor = async (what, test, timeoutMs = 15000) => {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      try {
        last = await state();
        if (last && (await test(last))) return last;
      } catch (e) {
        last = String(e);
      }
      await sleep(50);
    }
    throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
  };
  const waitScene = (name, timeoutMs) =>
    waitFor(`the ${name}`, (s) => s.scene === name && !s.transition, timeoutMs);
  let shot = 0;
  const screenshot = async (name) => {
    const { data } = await send("Page.captureScreenshot", { format: "png" });
    const file = path.join(outDir, `${String(++shot).padStart(2, "0")}-${name}.png`);
    fs.writeFileSync(file, Buffer.from(data, "base64"));
    return file;
  };
  const click = async (x, y) => {
    for (const type of ["mouseMoved", "mousePressed", "mouseReleased"]) {
      await send("Input.dispatchMouseEvent", { type, x, y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount: 1 });
    }
    await sleep(60);
  };
  const clickNode = async (filter, index = 0) => {
    const boxes = await find(filter);
    if (!Array.isArray(boxes) || boxes.length <= index) throw new Error(`no node ${filter}: ${JSON.stringify(boxes)}`);
    const b = boxes[index];
    await click(b.x + b.w / 2, b.y + b.h / 2);
  };
  // A finger: touch events only, as on a phone (the game's canvas cancels them, so no mouse follows).
  const tap = async (x, y) => {
    await send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
    await sleep(50);
    await send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await sleep(60);
  };
  const tapNode = async (filter) => {
    const [b] = await find(filter);
    if (!b) throw new Error(`no node ${filter}`);
    await tap(b.x + b.w / 2, b.y + b.h / 2);
  };
  const keyCodes = { Enter: 13, Backspace: 8, Escape: 27 };
  const key = async (k) => {
    const named = k in keyCodes;
    const code = named ? keyCodes[k] : k.toUpperCase().charCodeAt(0);
    const base = { key: k, code: named ? k : "Key" + k.toUpperCase(), windowsVirtualKeyCode: code, nativeVirtualKeyCode: code };
    await send("Input.dispatchKeyEvent", { type: named ? "rawKeyDown" : "keyDown", ...base, ...(named ? {} : { text: k }) });
    await send("Input.dispatchKeyEvent", { type: "keyUp", ...base });
    await sleep(60);
  };
  // A reload is over once the new document runs the game (the old one carries a mark).
  const reload = async (what) => {
    await evaluate("window.picturoBeforeReload = true");
    await send("Page.reload", { ignoreCache: false });
    return waitFor(what, (x) => !x.oldDocument && x.frames > 0 && x.puzzle >= 0, 20000);
  };
  // A link the game opens is a new tab, which hides the game's (and so pauses it): closed again.
  const closeOtherTabs = async () => {
    const { targetInfos } = await cdp.send("Target.getTargets");
    for (const t of targetInfos) {
      if (t.type === "page" && t.targetId !== targetId) {
        if (t.openerId === targetId) await cdp.send("Target.closeTarget", { targetId: t.targetId });
      }
    }
    await send("Page.bringToFront");
    await sleep(200);
  };
  const expect = (ok, what) => {
    if (!ok) throw new Error("expected " + what);
  };
  const figures = {};

  // --- load and splash ---
  await send("Page.navigate", { url: address });
  const first = await waitFor("the first frame", (s) => s.frames > 0, 20000);
  figures.firstFrameMs = Math.round(await evaluate("Module.picturoFirstFrameMs"));
  // Of which: every file the first frame needs fetched.
  figures.firstFilesMs = Math.round(await evaluate("Module.picturoLoadedMs"));
  expect(first.scene === "SplashScene", `the splash first, not ${first.scene}`);
  expect(await evaluate(`getComputedStyle(document.getElementById("picturo-loading")).display === "none"`),
    "the loading screen gone with the first frame");
  await screenshot("splash");

  // --- sound: held by the browser until the first tap, then running (a tap alone, no mouse, no key) ---
  const audioState = () => evaluate("Module.picturoAudioState ? Module.picturoAudioState() : 'none'");
  const before = await waitForValue("the game's audio context", audioState, (a) => a !== "none", 10000);
  expect(before === "suspended", "sound held before any user activation, not " + before);
  {
    const [b] = await find("type=Scene");
    await tap(b ? b.x + 20 : 20, b ? b.y + 20 : 20);
  }
  await waitForValue("sound running after one tap", audioState, (a) => a === "running", 5000);

  // --- the terms, then the ad consent, each in its iframe ---
  await waitScene("PrivacyScene", 15000);
  await sleep(300);
  const frameInfo = () =>
    evaluate(`[...document.querySelectorAll("iframe.picturo-webview")].filter((f) => f.style.display !== "none").map((f) => {
      const d = f.contentDocument; const r = f.getBoundingClientRect();
      return { src: f.getAttribute("src") || "", text: d && d.body ? d.body.innerText.slice(0, 200) : "", w: r.width, h: r.height };
    })`);
  const terms = await waitForValue("the terms page in its iframe", frameInfo, (f) => f.length === 1 && /license/.test(f[0].src) && f[0].text.length > 20);
  expect(terms[0].w > 100 && terms[0].h > 100, "a terms frame of some size: " + JSON.stringify(terms));
  await screenshot("terms");
  // A page link of the interface scheme reaches the game, which opens it in a new tab.
  await evaluate(`document.querySelector("iframe.picturo-webview").contentDocument.querySelector("a[href^='http']").click()`);
  await sleep(100);
  await closeOtherTabs();
  const opened = await evaluate("Module.picturoOpened || []");
  expect(opened.length === 1 && /^http:\/\/example\.com\//.test(opened[0]), "the page's link handed to window.open: " + JSON.stringify(opened));
  await clickNode("name=terms_accept");
  const consent = await waitForValue("the ad-consent page in its iframe", frameInfo, (f) => f.length === 1 && /ad_consent/.test(f[0].src) && f[0].text.length > 20);
  expect(consent.length === 1, "one consent frame");
  await screenshot("consent");
  await clickNode("name=accept");

  // --- home, play ---
  await waitScene("HomeScene");
  expect((await frameInfo()).length === 0, "no iframe left over the home screen");
  await sleep(400);
  await screenshot("home");
  // The first visit: everything served until now, the service worker's copies included.
  await waitForValue("the service worker in charge", () => evaluate("!!navigator.serviceWorker.controller"), (v) => v, 15000);
  figures.firstLoadBytes = served.reduce((a, [, b]) => a + b, 0);
  fs.writeFileSync(path.join(outDir, "first-load.txt"), served.map(([f, n]) => `${n}\t${f}`).join("\n") + "\n");
  await clickNode("name=play");
  let s = await waitScene("GameScene");
  expect(s.puzzle === 0 && s.coins === 50, `puzzle 1 with 50 coins, not ${JSON.stringify(s)}`);
  await sleep(500);
  await screenshot("puzzle-1");

  // --- puzzle 1 ("MAN"): M and A clicked, A taken back with Backspace, then A and N typed ---
  const clickLetter = async (letter) => {
    const homes = await find("type=Key,visible=true");
    const letters = await find(`text=${letter},visible=true`);
    // A letter on a key still at home (the same centre as a key's), not one placed in the answer row.
    const centre = (b) => [b.x + b.w / 2, b.y + b.h / 2];
    const match = letters.find((l) =>
      homes.some((h) => Math.abs(centre(h)[0] - centre(l)[0]) < 2 && Math.abs(centre(h)[1] - centre(l)[1]) < 2),
    );
    expect(match, `a key showing ${letter}`);
    await click(match.x + match.w / 2, match.y + match.h / 2);
  };
  await clickLetter("M");
  await clickLetter("A");
  await key("Backspace");
  await key("a");
  // The solve is committed at once (the advance with its award): written back after it.
  const syncsBefore = (await state()).syncs;
  await key("n");
  await waitForValue("the completion overlay", () => find("image=yac_continue.png"), (b) => b.length > 0, 5000);
  await sleep(400);
  await screenshot("puzzle-1-solved");
  await key("Enter");
  s = await waitFor("puzzle 2 with 53 coins, written back", (x) => x.scene === "GameScene" && !x.transition && x.puzzle === 1 && x.coins === 53 && x.syncs > syncsBefore);
  await sleep(800);
  await screenshot("puzzle-2");

  // --- frames per second on the puzzle screen ---
  const f0 = (await state()).frames;
  const t0 = Date.now();
  await sleep(3000);
  figures.puzzleFps = Math.round((((await state()).frames - f0) * 1000) / (Date.now() - t0) * 10) / 10;

  // --- a hidden tab pauses the game; shown again, it goes on ---
  await evaluate(`(() => { Object.defineProperty(document, "hidden", { value: true, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange")); })()`);
  const hiddenFrames = (await state()).frames;
  await sleep(500);
  expect((await state()).frames <= hiddenFrames + 1, "no frames stepped while hidden");
  await evaluate(`(() => { delete document.hidden; delete document.visibilityState;
    document.dispatchEvent(new Event("visibilitychange")); })()`);
  await sleep(300);
  expect((await state()).frames > hiddenFrames + 5, "frames again once shown");

  // --- reload: resumes at puzzle 2 with 53 coins, no terms again ---
  s = await reload("the game after the reload");
  expect(s.persistent, "the saved game kept in the browser's storage");
  expect(s.puzzle === 1 && s.coins === 53, `puzzle 2 with 53 coins after the reload, not ${JSON.stringify(s)}`);
  await waitScene("HomeScene");
  await sleep(400);
  await screenshot("home-after-reload");
  // A finger this time, as on a phone's browser.
  {
    const [b] = await find("name=play");
    const point = { x: b.x + b.w / 2, y: b.y + b.h / 2 };
    await send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point] });
    await sleep(50);
    await send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }
  s = await waitScene("GameScene");
  expect(s.puzzle === 1 && s.coins === 53, `the game resumed at puzzle 2, not ${JSON.stringify(s)}`);
  await sleep(500);
  await screenshot("puzzle-2-after-reload");
  await key("Escape");
  await waitScene("HomeScene");

  // --- more apps: the page's messages reach the game only from its own frame ---
  await sleep(400);
  await clickNode("name=more_apps");
  await waitScene("MoreAppsScene");
  const apps = await waitForValue("the more-apps page in its iframe", frameInfo, (f) => f.length === 1 && /index1/.test(f[0].src) && f[0].text.length > 10);
  expect(apps[0].w > 300, "the more-apps frame over the screen: " + JSON.stringify(apps));
  await screenshot("more-apps");
  const openedBefore = (await evaluate("Module.picturoOpened || []")).length;
  // Another window (here the game's own page) posting the scheme is not the frame: ignored.
  await evaluate(`window.postMessage("quarvine:back", location.origin)`);
  await sleep(300);
  expect((await state()).scene === "MoreAppsScene", "a message from outside the frame ignored");
  // The frame is sandboxed: its own scripts do not run (a script added to it stays idle).
  blockedScriptExpected = true;
  const sandboxed = await evaluate(`(() => { const f = document.querySelector("iframe.picturo-webview");
    const d = f.contentDocument; const el = d.createElement("script"); el.textContent = "window.picturoRan = 1";
    d.body.appendChild(el); return [f.getAttribute("sandbox"), f.contentWindow.picturoRan === undefined]; })()`);
  await sleep(100);
  blockedScriptExpected = false;
  expect(sandboxed[0] === "allow-same-origin" && sandboxed[1], "a sandboxed page whose scripts do not run: " + JSON.stringify(sandboxed));
  // A message of the scheme posted from the page's window (here by the test, as the page's scripts
  // cannot): an outside link, opened in a tab.
  await evaluate(`document.querySelector("iframe.picturo-webview").contentWindow.eval("parent.postMessage('quarvine:https://example.com/apps', location.origin)")`);
  await sleep(300);
  await closeOtherTabs();
  let openedNow = await evaluate("Module.picturoOpened || []");
  expect(openedNow.length === openedBefore + 1 && openedNow[openedNow.length - 1] === "https://example.com/apps", "the page's posted link opened: " + JSON.stringify(openedNow));
  const openedMid = openedNow.length;
  // A real click on a GET button: its link opened outside the game.
  const getBox = await evaluate(`(() => { const f = document.querySelector("iframe.picturo-webview");
    const fr = f.getBoundingClientRect(); const r = f.contentDocument.querySelector("a.get").getBoundingClientRect();
    return { x: fr.left + r.left + r.width / 2, y: fr.top + r.top + r.height / 2 }; })()`);
  await click(getBox.x, getBox.y);
  await sleep(300);
  await closeOtherTabs();
  openedNow = await evaluate("Module.picturoOpened || []");
  expect(openedNow.length === openedMid + 1 && openedNow[openedNow.length - 1] === "https://example.com/apps/word-garden", "the GET link opened: " + JSON.stringify(openedNow));
  // Its back link, clicked: home again, and the frame gone.
  await evaluate(`document.querySelector("iframe.picturo-webview").contentDocument.querySelector("a[href='quarvine:back']").click()`);
  await waitScene("HomeScene");
  expect((await frameInfo()).length === 0, "no iframe left after the more-apps screen");

  // --- a phone lying down: the more-apps page fits its narrow frame; Escape after a click in it ---
  {
    await send("Emulation.setDeviceMetricsOverride", { width: 640, height: 360, deviceScaleFactor: 1, mobile: true });
    await sleep(500);
    expect(!(await state()).oldDocument, "no new layout lying down");
    await clickNode("name=more_apps");
    await waitScene("MoreAppsScene");
    const narrow = await waitForValue("the more-apps page lying down", frameInfo, (f) => f.length === 1 && f[0].text.length > 10);
    const fit = await evaluate(`(() => { const f = document.querySelector("iframe.picturo-webview"); const d = f.contentDocument;
      const w = d.documentElement.clientWidth;
      return { w, scroll: d.documentElement.scrollWidth, gets: [...d.querySelectorAll("a.get")].map((a) => { const r = a.getBoundingClientRect(); return [r.left, r.right]; }) }; })()`);
    figures.landscapePageWidth = Math.round(narrow[0].w);
    expect(narrow[0].w < 260, "a narrow frame lying down: " + JSON.stringify(narrow));
    expect(fit.gets.length === 3 && fit.gets.every(([l, r]) => l >= 0 && r <= fit.w) && fit.scroll <= fit.w,
      "every GET button inside the frame: " + JSON.stringify(fit));
    await screenshot("more-apps-landscape");
    // A click on the page's text takes the focus into the frame; Escape still reaches the game.
    const text = await evaluate(`(() => { const f = document.querySelector("iframe.picturo-webview");
      const fr = f.getBoundingClientRect(); const r = f.contentDocument.querySelector(".intro").getBoundingClientRect();
      return { x: fr.left + r.left + 10, y: fr.top + r.top + r.height / 2 }; })()`);
    await click(text.x, text.y);
    await key("Escape");
    await waitScene("HomeScene", 5000);
    await send("Emulation.clearDeviceMetricsOverride");
    await sleep(500);
  }

  // --- a phone's screen at DPR 3: the canvas at device pixels, the game laid out again for them ---
  {
    await evaluate("window.picturoBeforeReload = true");
    await send("Emulation.setDeviceMetricsOverride", { width: 360, height: 640, deviceScaleFactor: 3, mobile: true });
    const sharp = await waitFor("the game laid out for DPR 3", (x) => !x.oldDocument && x.frames > 0, 20000);
    const buffer = await evaluate(`[document.getElementById("canvas").width, document.getElementById("canvas").height, devicePixelRatio]`);
    figures.dpr3Canvas = buffer.slice(0, 2).join("x");
    expect(buffer[0] === 1080 && buffer[1] === 1920 && buffer[2] === 3, "a canvas of 1080x1920 pixels at DPR 3: " + JSON.stringify(buffer));
    expect(sharp.frame === "1080x1920" && sharp.output === "1080x1920", "the game drawn at device pixels: " + JSON.stringify(sharp));
    expect(sharp.puzzle === 1 && sharp.coins === 53, "the progress kept across the new layout: " + JSON.stringify(sharp));
    await waitScene("HomeScene");
    expect(consoleLines.some((l) => /screen type 1, design 800x1416, w1600/.test(l)), "the sharp variant chosen for 1080x1920");
    await sleep(300);
    await screenshot("home-dpr3");
    await tapNode("name=play");
    await waitScene("GameScene");
    await sleep(500);
    await screenshot("puzzle-2-dpr3");
    const g0 = (await state()).frames, u0 = Date.now();
    await sleep(2000);
    figures.puzzleFpsDpr3 = Math.round((((await state()).frames - g0) * 1000) / (Date.now() - u0) * 10) / 10;
    await key("Escape");
    await waitScene("HomeScene");
    await evaluate("window.picturoBeforeReload = true");
    await send("Emulation.clearDeviceMetricsOverride");
    const back = await waitFor("the game laid out again at DPR 1", (x) => !x.oldDocument && x.frames > 0, 20000);
    expect(back.canvas === first.canvas, "the first canvas again: " + JSON.stringify(back));
    await waitScene("HomeScene");
    await sleep(300);
  }

  // --- installable: the manifest, its icons, the page's link to it ---
  {
    const m = await send("Page.getAppManifest");
    expect(m.errors.length === 0 && m.data, "a manifest without errors: " + JSON.stringify(m.errors));
    const manifest = JSON.parse(m.data);
    expect(manifest.name === "Picturo" && manifest.theme_color && manifest.orientation === "portrait" && manifest.display === "standalone",
      "the manifest's name, colour, orientation and display: " + m.data);
    const sizes = await evaluate(`Promise.all(${JSON.stringify(manifest.icons)}.map(async (i) => {
      const b = new DataView(await (await fetch(i.src)).arrayBuffer());
      return [i.sizes, b.getUint32(16) + "x" + b.getUint32(20)]; }))`);
    for (const want of ["192x192", "512x512"])
      expect(sizes.some(([said, real]) => said === want && real === want), `an icon of ${want}: ` + JSON.stringify(sizes));
    const installable = await send("Page.getInstallabilityErrors").catch(() => null);
    if (installable) {
      figures.installabilityErrors = installable.installabilityErrors.map((e) => e.errorId);
      expect(installable.installabilityErrors.length === 0, "installable: " + JSON.stringify(installable.installabilityErrors));
    }
  }

  // --- a wide window: the game keeps its shape between bars ---
  await send("Emulation.setDeviceMetricsOverride", { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false });
  await sleep(500);
  const wide = await find("name=play");
  expect(wide.length === 1 && wide[0].x > 400 && wide[0].x + wide[0].w < 880, "the play button inside the centred picture: " + JSON.stringify(wide));
  await screenshot("wide-letterboxed");
  await clickNode("name=play");
  await waitScene("GameScene");
  await screenshot("puzzle-2-wide");
  await send("Emulation.clearDeviceMetricsOverride");

  // --- many reloads in a row keep the progress ---
  const reloadStart = Date.now();
  const reloadFirstFrames = [];
  for (let i = 0; i < reloads; ++i) {
    const r = await reload(`reload ${i + 1}`);
    reloadFirstFrames.push(await evaluate("Module.picturoFirstFrameMs"));
    if (r.puzzle !== 1 || r.coins !== 53 || !r.persistent) throw new Error(`reload ${i + 1} lost the progress: ${JSON.stringify(r)}`);
  }
  figures.reloads = reloads;
  figures.reloadsSeconds = Math.round((Date.now() - reloadStart) / 100) / 10;
  if (reloadFirstFrames.length) {
    reloadFirstFrames.sort((a, b) => a - b);
    figures.reloadFirstFrameMsMedian = Math.round(reloadFirstFrames[Math.floor(reloadFirstFrames.length / 2)]);
    figures.reloadFirstFrameMsMax = Math.round(reloadFirstFrames[reloadFirstFrames.length - 1]);
  }

  // --- offline: a second visit with the server gone starts, reaches home and plays ---
  {
    const gone = new Promise((r) => server.child.once("exit", r));
    server.child.kill("SIGTERM");
    await gone;
    offlineExpected = true;
    const off = await reload("the game offline");
    figures.offlineFirstFrameMs = Math.round(await evaluate("Module.picturoFirstFrameMs"));
    await waitScene("HomeScene");
    await sleep(400);
    await tapNode("name=play");
    const g = await waitScene("GameScene");
    expect(g.puzzle === off.puzzle && g.coins === off.coins, "the saved game offline: " + JSON.stringify(g));
    await waitFor("the puzzle's pictures offline", (x) => x.pictures > 0, 5000);
    await sleep(400);
    await screenshot("puzzle-offline");
    await key("Escape");
    await waitScene("HomeScene");
    server = await serve(port);
  }

  // --- a new build served: its service worker takes over cleanly, the saved game untouched ---
  {
    // The same build under a new version (a copy of its page and worker, the rest linked), in a
    // temporary folder.
    const next = fs.mkdtempSync(path.join(os.tmpdir(), "picturo-web-next-"));
    cleanups.push(() => fs.rmSync(next, { recursive: true, force: true }));
    const oldVersion = await evaluate("picturoBuild.version");
    const newVersion = oldVersion + "next";
    for (const entry of fs.readdirSync(webDir)) {
      if (entry === "index.html" || entry === "sw.js") {
        fs.writeFileSync(path.join(next, entry), fs.readFileSync(path.join(webDir, entry), "utf8").replaceAll(oldVersion, newVersion));
      } else {
        fs.symlinkSync(path.join(webDir, entry), path.join(next, entry));
      }
    }
    const saved = await state();
    const gone = new Promise((r) => server.child.once("exit", r));
    server.child.kill("SIGTERM");
    await gone;
    server = await serve(port, next);
    // The visit after the new build appeared finds the new worker; once it is in charge, the next
    // visit is wholly the new build.
    await reload("the game as the new build arrives");
    // (The offline page's questions for a new build, some sent a moment later, have all failed by now.)
    offlineExpected = false;
    await waitForValue("the new build's worker in charge and the old cache gone",
      () => evaluate(`(async () => { const r = await navigator.serviceWorker.getRegistration();
        return [[r && r.installing && r.installing.state, r && r.waiting && r.waiting.state, r && r.active && r.active.state, Module.picturoUpdate],
        await caches.keys()]; })()`),
      ([, keys]) => keys.includes("picturo-" + newVersion) && !keys.includes("picturo-" + oldVersion), 30000);
    const updated = await reload("the game of the new build");
    expect((await evaluate("picturoBuild.version")) === newVersion, "the new build running");
    expect(updated.puzzle === saved.puzzle && updated.coins === saved.coins,
      `the saved game untouched by the update: ${JSON.stringify(saved)} then ${JSON.stringify(updated)}`);
    await waitScene("HomeScene");
    figures.updatedCleanly = true;
  }

  // --- every solve and purchase kept across a reload or a closed tab 0.1-0.5 s after it ---
  {
    const answers = await evaluate(`JSON.parse(new TextDecoder().decode(Module.FS.readFile("/assets/levels.json"))).map((l) => l.w)`);
    const rounds = Number(process.env.PICTURO_WEB_DURABILITY || 6);
    const leave = async (how) => {
      if (how === "reload") {
        await evaluate("window.picturoBeforeReload = true");
        await send("Page.reload", { ignoreCache: false });
      } else {
        await cdp.send("Target.closeTarget", { targetId });
        await openTab();
        await send("Page.navigate", { url: address });
      }
      return waitFor(`the game after a ${how}`, (x) => !x.oldDocument && x.frames > 0 && x.puzzle >= 0, 20000);
    };
    const check = async (what, how) => {
      const wait = 100 + Math.random() * 400;
      await sleep(wait);
      const before = await state();
      longestCopyMs = Math.max(longestCopyMs, before.copyMs);
      const after = await leave(how);
      // What the game holds the moment before: its puzzle, and its coins with those still flying in.
      const held = before.coins + before.owed;
      if (after.puzzle !== before.puzzle || after.coins + after.owed !== held)
        throw new Error(`${what} lost by a ${how} ${Math.round(wait)} ms after it: puzzle ${before.puzzle + 1} with ${held} coins before, puzzle ${after.puzzle + 1} with ${after.coins + after.owed} after`);
      return after;
    };
    let solves = 0, purchases = 0, longestCopyMs = 0;
    for (let i = 0; i < rounds; ++i) {
      const how = i % 2 ? "close" : "reload";
      await waitScene("HomeScene");
      await sleep(400);
      await tapNode("name=play");
      const g = await waitScene("GameScene");
      await sleep(300);
      for (const c of answers[g.puzzle].toLowerCase()) if (c >= "a" && c <= "z") await key(c);
      await waitFor(`puzzle ${g.puzzle + 1} solved`, (x) => x.puzzle === g.puzzle + 1, 5000);
      await check(`the solve of puzzle ${g.puzzle + 1}`, how);
      ++solves;
      for (const purchaseHow of [how, how === "close" ? "reload" : "close"]) {
        const p = await state();
        await evaluate("Module._picturo_host_iap(1)");
        await waitFor("the purchase credited", (x) => x.coins > p.coins, 5000);
        await check("a purchase", purchaseHow);
        ++purchases;
      }
    }
    figures.keptSolves = solves;
    figures.keptPurchases = purchases;
    // The commit's synchronous copy, the longest seen (its clock counts in steps of 0.1 ms).
    figures.longestCopyMs = Math.round(longestCopyMs * 100) / 100;
  }

  // --- the bonus roll of the level-up after puzzle 11: frames per second while it runs ---
  {
    const answers = await evaluate(`JSON.parse(new TextDecoder().decode(Module.FS.readFile("/assets/levels.json"))).map((l) => l.w)`);
    await waitScene("HomeScene");
    await sleep(400);
    await tapNode("name=play");
    let g = await waitScene("GameScene");
    const closeAdverts = async () => {
      // The simulated host's full-screen advert, every second continue from the fifth puzzle on.
      for (const b of await find("name=desktop_overlay_button_0")) await click(b.x + b.w / 2, b.y + b.h / 2);
    };
    // Puzzle 11 (index 10) solved opens the level-up screen in place of the overlay.
    expect(g.puzzle <= 10, "a puzzle before the level-up: " + JSON.stringify(g));
    for (;;) {
      await sleep(300);
      await closeAdverts();
      for (const c of answers[g.puzzle].toLowerCase()) if (c >= "a" && c <= "z") await key(c);
      if (g.puzzle === 10) break;
      await waitForValue("the completion overlay", () => find("name=continue"), (b) => b.length > 0, 5000);
      await sleep(300);
      await clickNode("name=continue");
      const was = g.puzzle;
      g = await waitFor(`puzzle ${was + 2}`, (x) => x.scene === "GameScene" && x.puzzle === was + 1, 10000);
      await sleep(1500);
    }
    await waitForValue("the level-up screen", () => find("name=get_rewards"), (b) => b.length > 0, 8000);
    await sleep(1200);
    await screenshot("level-up");
    await clickNode("name=get_rewards");
    const r0 = (await state()).frames, t0 = Date.now();
    await sleep(1500);
    figures.rollFps = Math.round((((await state()).frames - r0) * 1000) / (Date.now() - t0) * 10) / 10;
    await screenshot("roll");
  }

  // --- a browser that refuses storage: the game plays on in memory and says so once ---
  {
    const { browserContextId } = await cdp.send("Target.createBrowserContext");
    const t = await cdp.send("Target.createTarget", { url: "about:blank", browserContextId });
    const { sessionId: other } = await cdp.send("Target.attachToTarget", { targetId: t.targetId, flatten: true });
    cdp.on((msg) => {
      if (msg.sessionId === other && msg.method === "Runtime.exceptionThrown") problems.push("exception (no storage): " + msg.params.exceptionDetails.text);
    });
    await cdp.send("Runtime.enable", {}, other);
    await cdp.send("Page.enable", {}, other);
    await cdp.send("Page.addScriptToEvaluateOnNewDocument", {
      // As a browser blocking the site's storage does: both stores throw.
      source: `for (const name of ["indexedDB", "localStorage"])
        Object.defineProperty(window, name, { get() { throw new DOMException("blocked", "SecurityError"); } });`,
    }, other);
    await cdp.send("Page.navigate", { url: address }, other);
    const evalOther = async (expression) => (await cdp.send("Runtime.evaluate", { expression, returnByValue: true }, other)).result.value;
    const end = Date.now() + 20000;
    let st = null, notices = [];
    while (Date.now() < end) {
      const text = await evalOther("typeof Module !== 'undefined' && Module.calledRun ? Module.UTF8ToString(Module._picturo_state()) : ''");
      st = text ? JSON.parse(text) : null;
      if (st && st.frames > 0 && (st.scene === "PrivacyScene" || st.scene === "HomeScene")) {
        notices = JSON.parse(await evalOther(`Module.ccall("picturo_find", "string", ["string"], ["name=desktop_overlay"])`));
        if (notices.length) break;
      }
      await sleep(100);
    }
    expect(st && st.persistent === false, "storage refused: " + JSON.stringify(st));
    expect(notices.length === 1, "one notice that progress is not kept: " + JSON.stringify(notices));
    const { data } = await cdp.send("Page.captureScreenshot", { format: "png" }, other);
    fs.writeFileSync(path.join(outDir, `${String(++shot).padStart(2, "0")}-storage-refused.png`), Buffer.from(data, "base64"));
    await cdp.send("Target.disposeBrowserContext", { browserContextId });
  }

  // --- a file that does not arrive: the loading screen says which, and "Try again" starts the game ---
  {
    const { browserContextId } = await cdp.send("Target.createBrowserContext");
    const t = await cdp.send("Target.createTarget", { url: "about:blank", browserContextId });
    const { sessionId: other } = await cdp.send("Target.attachToTarget", { targetId: t.targetId, flatten: true });
    const sendOther = (m, p = {}) => cdp.send(m, p, other);
    const evalOther = async (expression) => (await sendOther("Runtime.evaluate", { expression, returnByValue: true })).result.value;
    await sendOther("Runtime.enable");
    await sendOther("Network.enable");
    await sendOther("Network.setBlockedURLs", { urls: ["*/index.wasm"] });
    await sendOther("Page.navigate", { url: address });
    const message = await waitForValue("the loading screen's message", () => evalOther(`(() => {
      const e = document.getElementById("picturo-error"); return e && getComputedStyle(e).display !== "none" ? e.innerText : ""; })()`),
      (m) => !!m, 15000);
    expect(/index\.wasm/.test(message) && /Try again/.test(message), "a message naming the file, with a retry: " + message);
    const { data } = await sendOther("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(path.join(outDir, `${String(++shot).padStart(2, "0")}-file-failed.png`), Buffer.from(data, "base64"));
    await sendOther("Network.setBlockedURLs", { urls: [] });
    await evalOther(`document.getElementById("picturo-retry").click()`);
    await waitForValue("the game after Try again", () => evalOther(
      "typeof Module !== 'undefined' && Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._picturo_state())).frames : 0"),
      (f) => f > 0, 20000);
    await cdp.send("Target.disposeBrowserContext", { browserContextId });
  }

  // --- sizes ---
  const wasm = fs.readFileSync(path.join(webDir, "index.wasm"));
  figures.wasmBytes = wasm.length;
  figures.wasmGzipBytes = zlib.gzipSync(wasm, { level: 9 }).length;
  figures.jsBytes = fs.statSync(path.join(webDir, "index.js")).size;
  figures.dataBytes = fs.statSync(path.join(webDir, "index.data")).size;
  figures.seconds = Math.round((Date.now() - started) / 1000);

  fs.writeFileSync(path.join(outDir, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
  // The browser ends before its profile folder is removed.
  const closed = new Promise((r) => browser.child.once("exit", r));
  await cdp.send("Browser.close").catch(() => {});
  await Promise.race([closed, sleep(5000)]);
  if (problems.length) {
    console.error("browser test: errors in the console:\n  " + problems.join("\n  "));
    return 1;
  }
  console.log("browser test: passed " + JSON.stringify(figures));
  console.log(`browser test: screenshots in ${outDir}`);
  return 0;

  async function waitForValue(what, get, test, timeoutMs = 10000) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      last = await get();
      if (test(last)) return last;
      await sleep(100);
    }
    throw new Error(`timed out waiting for ${what}; last ${JSON.stringify(last)}`);
  }
}

if (typeof WebSocket === "undefined") {
  // Node 20 has the client behind a flag: run again with it.
  const child = spawn(process.execPath, ["--experimental-websocket", "--no-warnings", ...process.argv.slice(1)], {
    stdio: "inherit",
  });
  child.on("exit", (code) => process.exit(code ?? 1));
} else {
  main().then(
    (code) => process.exit(code),
    (e) => {
      console.error("browser test: " + (e && e.stack ? e.stack : e));
      process.exit(1);
    },
  );
}
