// The web build in a real browser (Debian's chromium under playwright-core): loads the page,
// plays the tutorial's three moves with the mouse and again with fingers, reloads and finds the
// tutorial finished and the game resumed, loads and plays with the network cut after a first
// visit, and takes screenshots. Any console error, page error or failed request fails it.
//   node browser-test.mjs SITE_DIR SHOT_DIR   (NODE_PATH holds playwright-core)
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const [site, shots] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(shots, { recursive: true });

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.mp3': 'audio/mpeg', '.data': 'application/octet-stream' };
let nextBuild = false;
const records = [];  // usage records that reached the log address
const probes = [];
const served = new Map();  // the site's files: path -> how often the server sent it
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (!url.pathname.startsWith('/log/') && !url.pathname.startsWith('/probe')) served.set(url.pathname, (served.get(url.pathname) || 0) + 1);
  if (url.pathname.startsWith('/log/')) { records.push(url.pathname + url.search); res.writeHead(200); res.end('ok'); return; }
  if (url.pathname.startsWith('/probe')) { probes.push(url.pathname); res.writeHead(200); res.end(); return; }
  if (url.pathname === '/sw.js' && nextBuild) {  // the worker of a new build: a new cache name
    const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8').replace(/const CACHE = '[^']*'/, "const CACHE = 'tessary-nextbuild'");
    res.writeHead(200, { 'Content-Type': 'text/javascript', 'Cache-Control': 'no-cache' });
    res.end(worker);
    return;
  }
  const file = path.join(site, url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname));
  if (!file.startsWith(path.resolve(site)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    res.writeHead(404); res.end(); return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const origin = `http://127.0.0.1:${server.address().port}`;
const withNetwork = `${origin}/?log=${origin}/log&probe1=${origin}/probe1&probe2=`;
const quiet = `${origin}/?log=&probe1=&probe2=`;

const faults = [];
function watch(page, label) {
  page.on('console', (m) => { if (m.type() === 'error') faults.push(`${label}: console error: ${m.text()}`); });
  page.on('pageerror', (e) => faults.push(`${label}: page error: ${e.message}`));
  page.on('requestfailed', (r) => faults.push(`${label}: request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => { if (r.status() >= 400) faults.push(`${label}: ${r.status()} for ${r.url()}`); });
}

function check(ok, what) {
  if (!ok) throw new Error(what);
}

const PLAYING = 6;

// The saved unfinished game in the settings text: the 80 "savedata" cells, row by row.
const savedBoard = (text) => [...(text || '').matchAll(/^int savedata(\d)(\d) (\d+)$/gm)]
  .sort((a, b) => a[1] - b[1] || a[2] - b[2]).map((m) => m[3]).join('');

async function firstFrame(page, label) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.tessaryFirstFrame !== undefined, null, { timeout: 30000 });
  const ms = await page.evaluate(() => Module.tessaryFirstFrame);
  console.log(`${label}: first frame ${Math.round(ms)} ms after the page started loading`);
  return ms;
}

const state = (page) => page.evaluate(() => Module._tessary_game_state());
async function waitForState(page, wanted, what) {
  await page.waitForFunction((s) => Module._tessary_game_state() === s && !Module._tessary_game_busy(), wanted, { timeout: 20000 })
    .catch(async () => { throw new Error(`${what}: state ${await state(page)}, expected ${wanted}`); });
}
const cell = (page, row, col) => page.evaluate(([r, c]) => ({ x: Module._tessary_cell_css(r, c, 0), y: Module._tessary_cell_css(r, c, 1) }), [row, col]);

// The tutorial's moves: (row, column, cells to the right) for steps 1, 2 and 3.
const tutorial = [[1, 1, 0, 2], [2, 4, 5, -1], [3, 0, 0, 2]];

async function mouseDrag(page, row, col, dx) {
  const from = await cell(page, row, col), to = await cell(page, row, col + dx);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= 8; ++i) await page.mouse.move(from.x + (to.x - from.x) * i / 8, from.y);
  await page.mouse.up();
}

// Fingers through the browser's own touch events; `rest` is a second finger held down
// elsewhere meanwhile, as a phone's player may do.
async function touchDrag(page, cdp, row, col, dx, rest) {
  const from = await cell(page, row, col), to = await cell(page, row, col + dx);
  const held = rest ? [{ x: rest.x, y: rest.y, id: 7 }] : [];
  if (rest) await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: held });
  const finger = (x) => ({ x, y: from.y, id: 3 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [...held, finger(from.x)] });
  for (let i = 1; i <= 8; ++i) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [...held, finger(from.x + (to.x - from.x) * i / 8)] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: held });
  if (rest) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function playTutorial(page, drag, label) {
  await waitForState(page, 1, `${label}: tutorial step 1 never came`);
  for (const [step, row, col, dx] of tutorial) {
    await waitForState(page, step, `${label}: tutorial step ${step} never came`);
    await drag(row, col, dx);
  }
  await waitForState(page, PLAYING, `${label}: the tutorial did not end in play`);
  const saved = await page.evaluate(() => localStorage.getItem('tessary.settings') || '');
  check(/tutorialFinished/.test(saved), `${label}: localStorage lacks tutorialFinished:\n${saved}`);
  console.log(`${label}: the tutorial's three moves played; localStorage holds ${saved.split('\n').filter(Boolean).length} settings`);
}

const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
});
let status = 0;
try {
  // A desktop browser with a mouse.
  {
    const context = await browser.newContext({ viewport: { width: 450, height: 800 }, deviceScaleFactor: 1 });
    const page = await context.newPage();
    watch(page, 'mouse');
    await page.goto(withNetwork);
    await firstFrame(page, 'mouse');
    // A first visit fetches each file once: the service worker, registered after the first
    // frame, caches what the page fetched instead of fetching it again.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const twice = [...served].filter(([, n]) => n > 1).map(([p, n]) => `${p} ${n} times`);
    check(twice.length === 0, `mouse: fetched more than once on a first visit: ${twice.join(', ')}`);
    console.log(`mouse: the first visit fetched ${served.size} files, each once, the service worker's install included`);
    await playTutorial(page, (r, c, dx) => mouseDrag(page, r, c, dx), 'mouse');
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(shots, 'web-mouse-tutorial-done.png') });

    // The tab hidden is the app in the background: the unfinished game is saved at once.
    const hide = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await hide(true);
    const board = await page.evaluate(() => localStorage.getItem('tessary.settings'));
    check(/savedata/.test(board), `mouse: hiding the tab saved no game:\n${board}`);
    await hide(false);

    // The music switch: the track (fetched by the loading screen's preload once the first
    // frame is up, or now) is decoded by the browser and played.
    const button = await page.evaluate(() => ({ x: Module.ccall('tessary_node_css', 'number', ['string', 'number'], ['Button_bgm_without', 0]),
                                              y: Module.ccall('tessary_node_css', 'number', ['string', 'number'], ['Button_bgm_without', 1]) }));
    check(button.x > 0, 'mouse: no music switch on screen');
    await page.mouse.click(button.x, button.y);
    await page.waitForFunction(() => performance.getEntriesByType('resource').some((e) => e.name.endsWith('/res/sound/background.mp3')),
      null, { timeout: 10000 }).catch(() => { throw new Error('mouse: the music was never fetched'); });
    await page.waitForFunction(() => Module.engineAudio && Module.engineAudio.music !== null, null, { timeout: 10000 })
      .catch(() => { throw new Error('mouse: the music was fetched but never played'); });
    check(/bool isMute_music false/.test(await page.evaluate(() => localStorage.getItem('tessary.settings'))),
      'mouse: the music switch was not stored');
    const effects = await page.evaluate(() => Object.keys(Module.engineAudio.buffers).length);
    check(effects > 0, 'mouse: no sound effect was decoded');
    console.log(`mouse: hiding the tab saved the game; the music switch fetched, decoded and played the music; ${effects} effects decoded`);

    // Reload: the tutorial stays finished and the game goes on.
    await page.reload();
    await firstFrame(page, 'mouse, reloaded');
    await waitForState(page, PLAYING, 'mouse, reloaded: not back in play');
    // With the music on, its file is fetched only after the first frame is on screen.
    const musicStart = await page.waitForFunction(() => {
      const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/res/sound/background.mp3'));
      return entry ? entry.startTime : false;
    }, null, { timeout: 10000 }).then((h) => h.jsonValue());
    const shown = await page.evaluate(() => Module.tessaryFirstFrame);
    check(musicStart >= shown, `mouse, reloaded: the music was fetched at ${musicStart} ms, before the first frame at ${shown} ms`);
    // The game resumed is the game saved: hidden again, it saves the same board.
    await hide(true);
    const after = await page.evaluate(() => localStorage.getItem('tessary.settings'));
    await hide(false);
    check(savedBoard(after) === savedBoard(board) && savedBoard(board).length === 80,
      `mouse, reloaded: the board saved before the reload (${savedBoard(board)}) is not the one resumed (${savedBoard(after)})`);
    await page.waitForTimeout(1000);
    await page.screenshot({ path: path.join(shots, 'web-mouse-reloaded.png') });
    check(records.length > 0, 'no usage record reached the log address given in the page address');
    check(probes.includes('/probe1') && !probes.includes('/probe2'), `probes asked: ${probes.join(', ')}`);
    console.log(`mouse: resumed in play after a reload; ${records.length} usage records, probes ${probes.join(', ')}`);

    // Offline after the first visit: the service worker serves the whole site.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.goto(quiet);  // a page that the service worker controls, loaded to its end
    await firstFrame(page, 'under the service worker');
    check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'no service worker controls the page');
    await context.setOffline(true);
    await page.reload();
    const offlineFrame = await firstFrame(page, 'offline');
    await waitForState(page, PLAYING, 'offline: not in play');
    // Plays: a block with an empty cell to its right moves there, and the saved board changes.
    const before = savedBoard(await page.evaluate(() => localStorage.getItem('tessary.settings')));
    const move = (() => {
      for (let r = 0; r < 10; ++r) {
        for (let c = 0; c < 8;) {
          const w = Number(before[r * 8 + c]);
          if (w === 0) { ++c; continue; }
          if (c + w < 8 && before[r * 8 + c + w] === '0') return [r, c];
          c += w;
        }
      }
      return null;
    })();
    check(move, `offline: no block can move on ${before}`);
    await mouseDrag(page, move[0], move[1], 1);
    await page.waitForTimeout(500);
    await waitForState(page, PLAYING, 'offline: not in play after a move');
    await hide(true);
    const played = savedBoard(await page.evaluate(() => localStorage.getItem('tessary.settings')));
    await hide(false);
    check(played !== before, `offline: moving the block at row ${move[0]}, column ${move[1]} changed nothing`);
    await page.screenshot({ path: path.join(shots, 'web-offline.png') });
    console.log(`offline: the page loaded from the cache and plays (first frame ${Math.round(offlineFrame)} ms)`);

    // A new build's worker replaces the cache: only the new one is left.
    await context.setOffline(false);
    const oldCaches = await page.evaluate(() => caches.keys());
    check(oldCaches.length === 1 && oldCaches[0].startsWith('tessary-'), `caches before the update: ${oldCaches}`);
    nextBuild = true;
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    let newCaches = [];
    for (let tries = 0; tries < 150; ++tries) {
      newCaches = await page.evaluate(() => caches.keys());
      if (newCaches.length === 1 && newCaches[0] === 'tessary-nextbuild') break;
      await page.waitForTimeout(100);
    }
    check(newCaches.length === 1 && newCaches[0] === 'tessary-nextbuild', `caches after the update: ${newCaches}`);
    console.log(`update: the new build's cache replaced ${oldCaches[0]}`);
    await context.close();
  }
  // A phone: fingers, several at once, and a sharp picture at device pixel ratio 3.
  {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    watch(page, 'touch');
    const cdp = await context.newCDPSession(page);
    await page.goto(quiet);
    await firstFrame(page, 'touch');
    const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    check(size[0] === 390 * 3 && size[1] === 844 * 3, `touch: canvas backing store ${size}, expected device pixels`);
    const rest = await page.evaluate(() => ({ x: Module._tessary_design_to_css(40, 1240, 0), y: Module._tessary_design_to_css(40, 1240, 1) }));
    let moves = 0;
    await playTutorial(page, (r, c, dx) => touchDrag(page, cdp, r, c, dx, ++moves === 2 ? rest : null), 'touch');
    const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, visualViewport.scale]);
    check(scrolled[0] === 0 && scrolled[1] === 0 && scrolled[2] === 1, `touch: the page scrolled or zoomed: ${scrolled}`);
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(shots, 'web-touch-tutorial-done.png') });
    await context.close();
  }
  // The result layer's promotion slots open their store pages in a new tab (window.open).
  // The player comes back to a full board: the game ends at once and the continue offer is
  // closed, as the reviewed result screenshot does.
  {
    const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
    await context.route(/^https:\/\/play\.google\.com\//, (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<title>store</title>' }));
    const settings = ['# tessary settings 1', 'bool hasShowedRewarded true', 'bool tutorialFinished true', 'bool hasOpen true',
      'int roundCount 4', 'int savedScore 60', 'int highScore 80'];
    for (let r = 0; r < 10; ++r) for (let c = 0; c < 8; ++c) settings.push(`int savedata${r}${c} ${c < 2 ? 1 : 0}`);
    await context.addInitScript((text) => { if (localStorage.getItem('tessary.settings') === null) localStorage.setItem('tessary.settings', text); },
      settings.join('\n') + '\n');
    const page = await context.newPage();
    watch(page, 'store');
    await page.goto(quiet);
    await firstFrame(page, 'store');
    const where = (name) => page.evaluate((n) => ({ x: Module.ccall('tessary_node_css', 'number', ['string', 'number'], [n, 0]),
                                                   y: Module.ccall('tessary_node_css', 'number', ['string', 'number'], [n, 1]) }), name);
    const tapWhenShown = async (name, timeout) => {
      const deadline = Date.now() + timeout;
      for (;;) {
        const at = await where(name);
        if (at.x >= 0) { await page.mouse.click(at.x, at.y); return; }
        check(Date.now() < deadline, `store: ${name} never came on screen`);
        await page.waitForTimeout(100);
      }
    };
    await tapWhenShown('Button_close', 15000);
    await page.waitForTimeout(9000);  // the slots fade in last, about 7.5 s after the close
    const opened = context.waitForEvent('page', { timeout: 10000 });
    await tapWhenShown('btn_aniad_1', 5000);
    const store = await opened;
    await store.waitForLoadState();
    check(/^https:\/\/play\.google\.com\/store\/apps\/details\?id=/.test(store.url()), `store: the slot opened ${store.url()}`);
    await page.screenshot({ path: path.join(shots, 'web-result.png') });
    console.log(`store: a promotion slot opened ${store.url()} in a new tab`);
    await context.close();
  }
  // A browser without WebGL: the page says why the game cannot run.
  {
    const bare = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ['--disable-3d-apis'] });
    try {
      const page = await bare.newPage();
      watch(page, 'no WebGL');
      await page.goto(quiet);
      await page.waitForFunction(() => /cannot run here/.test(document.getElementById('status')?.textContent || ''), null, { timeout: 20000 })
        .catch(() => { throw new Error('no WebGL: the page does not say the game cannot run'); });
      console.log(`no WebGL: the page says "${await page.evaluate(() => document.getElementById('status').textContent)}"`);
    } finally {
      await bare.close();
    }
  }
} catch (e) {
  console.log(`FAIL ${e.message}`);
  status = 1;
}
await browser.close();
server.close();
for (const f of faults) console.log(`FAIL ${f}`);
if (faults.length) status = 1;
console.log(status ? 'browser test: failed' : 'browser test: passed');
process.exit(status);
