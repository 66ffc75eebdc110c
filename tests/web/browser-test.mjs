// The web build in a real browser (Debian's chromium under playwright-core): loads the page,
// plays the tutorial's three moves with the mouse and again with fingers, reloads and finds the
// tutorial finished and the game resumed, loads and plays with the network cut after a first
// visit, keeps two tabs from playing at once, and takes screenshots. Any console error, page error or failed request fails it.
//   node browser-test.mjs SITE_DIR SHOT_DIR   (NODE_PATH holds playwright-core)
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const [site, shots] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(shots, { recursive: true });

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.mp3': 'audio/mpeg', '.data': 'application/octet-stream', '.jpg': 'image/jpeg' };
let nextBuild = false;
const records = [];  // usage records that reached the log address
const probes = [];
const served = new Map();  // the site's files: path -> how often the server sent it
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (!url.pathname.startsWith('/log/') && !url.pathname.startsWith('/probe')) served.set(url.pathname, (served.get(url.pathname) || 0) + 1);
  if (url.pathname.startsWith('/log/')) { records.push(url.pathname + url.search); res.writeHead(200); res.end('ok'); return; }
  if (url.pathname.startsWith('/probe')) { probes.push(url.pathname); res.writeHead(200); res.end(); return; }
  // A page of the site without the game, for seeding localStorage.
  if (url.pathname === '/seed.html') { res.writeHead(200, { 'Content-Type': 'text/html' }); res.end('<!doctype html><title>seed</title><link rel="icon" href="data:,">'); return; }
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
// The flows that are not about ads keep the simulated interstitials away: the loading ad would
// cover the game at every launch.
const withNetwork = `${origin}/?log=${origin}/log&probe1=${origin}/probe1&probe2=&interstitial-ads=never`;
const quiet = `${origin}/?log=&probe1=&probe2=&interstitial-ads=never`;

const faults = [];
// Every request of the page goes to the site's own origin: no host nobody chose.
function watch(page, label) {
  page.on('request', (r) => { if (new URL(r.url()).origin !== origin) faults.push(`${label}: a request to another host: ${r.url()}`); });
  page.on('console', (m) => {
    if (m.type() === 'error') faults.push(`${label}: console error: ${m.text()}`);
    else if (/Ignored attempt to cancel/.test(m.text())) faults.push(`${label}: preventDefault on an event that cannot be cancelled: ${m.text()}`);
  });
  page.on('pageerror', (e) => faults.push(`${label}: page error: ${e.message}`));
  page.on('requestfailed', (r) => faults.push(`${label}: request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => { if (r.status() >= 400) faults.push(`${label}: ${r.status()} for ${r.url()}`); });
}

function check(ok, what) {
  if (!ok) throw new Error(what);
}

const PLAYING = 6;
const OVER = 7;

// The pixels of a screenshot (8-bit RGB or RGBA PNG, as Chromium writes them): { width, height, at(x, y) -> [r, g, b] }.
function readPng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at), type = buffer.toString('ascii', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      check(body[8] === 8 && (body[9] === 2 || body[9] === 6) && body[12] === 0, `an 8-bit RGB(A) PNG, not depth ${body[8]} type ${body[9]}`);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data)), stride = width * channels;
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? px[y * stride + i - channels] : 0, b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? px[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      px[y * stride + i] = v & 255;
    }
  }
  return { width, height, at: (x, y) => [0, 1, 2].map((k) => px[y * stride + x * channels + k]) };
}

// The saved unfinished game in the settings text: the 80 "savedata" cells, row by row.
const savedBoard = (text) => [...(text || '').matchAll(/^int savedata(\d)(\d) (\d+)$/gm)]
  .sort((a, b) => a[1] - b[1] || a[2] - b[2]).map((m) => m[3]).join('');

async function firstFrame(page, label) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.tessaryFirstFrame !== undefined, null, { timeout: 30000 });
  const ms = await page.evaluate(() => Module.tessaryFirstFrame);
  console.log(`${label}: first frame ${Math.round(ms)} ms after the page started loading`);
  // The content stages come after the first frame; a flow that reloads or leaves while one is
  // on its way would abort its fetch (a failed request). The game is loaded once they are in.
  // The music follows them (asked for, or preloaded by the loading screen): the same.
  await page.waitForFunction(() => Module.tessaryStages && Module.tessaryStages.all, null, { timeout: 30000 })
    .catch(() => { throw new Error(`${label}: the content stages never all arrived`); });
  await page.waitForFunction(() => !Module.engineAudio || Module.engineAudio.silent || Module.engineAudio.loadingAllowed,
    null, { timeout: 30000 }).catch(() => { throw new Error(`${label}: the music was never allowed to load`); });
  await page.evaluate(() => Promise.allSettled(Object.values((Module.engineAudio || {}).musicLoads || {})));
  return ms;
}

const state = (page) => page.evaluate(() => Module._tessary_game_state());
// In play, also the head bar and the footer with its buttons in view: the game is in play and
// idle a few frames before their entrance brings them on screen.
async function waitForState(page, wanted, what) {
  await page.waitForFunction((s) => {
    if (Module._tessary_game_state() !== s || Module._tessary_game_busy()) return false;
    // Not busy, yet a full row waits for the next turn step (up to 0.1 s) to clear: not at rest.
    for (let r = 0; r < 10; ++r) {
      let full = true;
      for (let c = 0; c < 8; ++c) full = full && Module._tessary_map_cell(r, c) !== 0;
      if (full) return false;
    }
    if (s !== 6) return true;
    const inView = Module.ccall('tessary_layers_in_view', 'string', [], []).split(' ');
    return inView.includes('head') && inView.includes('footer');
  }, wanted, { timeout: 20000 })
    .catch(async () => { throw new Error(`${what}: state ${await state(page)}, expected ${wanted}`); });
}
const cell = (page, row, col) => page.evaluate(([r, c]) => ({ x: Module._tessary_cell_css(r, c, 0), y: Module._tessary_cell_css(r, c, 1) }), [row, col]);

// The tab hidden or shown again, as the browser reports it.
const hideTab = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);
// The board as the game saves it when the tab is hidden.
async function boardNow(page) {
  await hideTab(page, true);
  const board = savedBoard(await page.evaluate(() => localStorage.getItem('tessary.settings')));
  await hideTab(page, false);
  return board;
}
const hostStatus = (page) => page.evaluate(() => JSON.parse(Module.ccall('tessary_host_status', 'string', [], [])));
async function waitForHost(page, test, what, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const s = await hostStatus(page);
    if (test(s)) return s;
    if (Date.now() > deadline) throw new Error(`${what}: host status ${JSON.stringify(s)}`);
    await page.waitForTimeout(50);
  }
}
const nodeAt = (page, name) => page.evaluate((n) => ({ x: Module.ccall('tessary_node_css', 'number', ['string', 'number'], [n, 0]),
                                                      y: Module.ccall('tessary_node_css', 'number', ['string', 'number'], [n, 1]) }), name);
// The settings of a player who comes back to a full board: the game ends at once.
function fullBoardSettings(extra) {
  const settings = ['# tessary settings 1', 'bool hasShowedRewarded true', 'bool tutorialFinished true', 'bool hasOpen true',
    'int roundCount 4', 'int savedScore 60', 'int highScore 80', ...extra];
  for (let r = 0; r < 10; ++r) for (let c = 0; c < 8; ++c) settings.push(`int savedata${r}${c} ${c < 2 ? 1 : 0}`);
  return settings.join('\n') + '\n';
}
// A block of the saved board (row by row, as savedBoard gives it) with an empty cell to its right.
// A block that can move one cell, and which way: [row, column, +1 or -1]. A board may leave
// room only to the left of every block (the rows are random).
function movableBlock(board) {
  for (const dx of [1, -1]) {
    for (let r = 0; r < 10; ++r) {
      for (let c = 0; c < 8;) {
        const w = Number(board[r * 8 + c]);
        if (w === 0) { ++c; continue; }
        const next = dx > 0 ? c + w : c - 1;
        if (next >= 0 && next < 8 && board[r * 8 + next] === '0') return [r, c, dx];
        c += w;
      }
    }
  }
  return null;
}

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

// Settings for a returning player: `rows` the saved board (bottom first), `firstOffer` whether
// the first-time continue offer is still to come.
function returningPlayer(rows, firstOffer) {
  const settings = ['# tessary settings 1', 'bool tutorialFinished true', 'bool hasOpen true', `bool hasShowedRewarded ${!firstOffer}`,
    'int roundCount 4', 'int item_return 3', 'int item_tip 3'];
  for (let r = 0; r < 10; ++r) for (let c = 0; c < 8; ++c) settings.push(`int savedata${r}${c} ${rows[r] ? rows[r][c] : 0}`);
  return settings.join('\n') + '\n';
}
const fullBoard = Array(10).fill('11000000');

async function screensAtSize(width, height) {
  const size = `${width}x${height}`;
  let baseline = null;  // the play screen, edges undimmed
  // Points 2 px in from the edges of the game's area: its corners, and every quarter along
  // each side. The game's area is the canvas less the host's banner strip below it, which is
  // the host's and no dimmer of the game's covers (as on a phone).
  const edgePoints = [];
  let gameHeight = null;
  async function placeEdgePoints(page) {
    const banner = Math.ceil(await page.evaluate(() => Module.ccall('tessary_banner_css_height', 'number', [], [])));
    gameHeight = height - banner;
    for (const f of [0, 0.25, 0.5, 0.75, 1]) {
      const x = Math.round(2 + f * (width - 5)), y = Math.round(2 + f * (gameHeight - 5));
      edgePoints.push([x, 2], [x, gameHeight - 3], [2, y], [width - 3, y]);
    }
  }
  async function expectSameBanner(page, what) {
    const banner = Math.ceil(await page.evaluate(() => Module.ccall('tessary_banner_css_height', 'number', [], [])));
    check(height - banner === gameHeight, `${size} ${what}: the banner strip is ${banner} px, ${height - gameHeight} px in play`);
  }
  const bright = (p) => Math.max(...p);
  async function open(rows, firstOffer, label) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1 });
    await context.addInitScript((text) => { if (localStorage.getItem('tessary.settings') === null) localStorage.setItem('tessary.settings', text); },
      returningPlayer(rows, firstOffer));
    const page = await context.newPage();
    watch(page, `${size} ${label}`);
    await page.goto(quiet);
    await firstFrame(page, `${size} ${label}`);
    return { context, page };
  }
  const inView = (page) => page.evaluate(() => Module.ccall('tessary_layers_in_view', 'string', [], []).split(' ').filter(Boolean));
  const tap = async (page, name) => {
    const at = await page.evaluate((n) => ({ x: Module.ccall('tessary_node_css', 'number', ['string', 'number'], [n, 0]),
                                            y: Module.ccall('tessary_node_css', 'number', ['string', 'number'], [n, 1]) }), name);
    check(at.x >= 0, `${size}: ${name} is not on screen`);
    await page.mouse.click(at.x, at.y);
  };
  // Every edge point is darker than in play: the dimmer reaches every edge of the canvas. (The
  // pause dimmer is a dark blue at 59%, so over the dark blue background it takes off a
  // quarter; the popups' black at 63% takes off more.)
  async function expectDimmed(page, what) {
    await expectSameBanner(page, what);
    const file = path.join(shots, `web-${size}-${what.replace(/[^a-z]+/g, '-')}.png`);
    const shot = readPng(await page.screenshot({ path: file }));
    check(shot.width === width && shot.height === height, `${size} ${what}: a ${shot.width}x${shot.height} screenshot`);
    for (const [x, y] of edgePoints) {
      const under = bright(shot.at(x, y)), open = bright(baseline.at(x, y));
      check(under <= open * 0.8 + 1, `${size} ${what}: pixel (${x}, ${y}) is ${shot.at(x, y)} against ${baseline.at(x, y)} in play: not dimmed`);
    }
  }
  async function expectUndimmed(page, what) {
    await expectSameBanner(page, what);
    const shot = readPng(await page.screenshot({ path: path.join(shots, `web-${size}-${what.replace(/[^a-z]+/g, '-')}.png`) }));
    for (const [x, y] of edgePoints) {
      check(bright(shot.at(x, y)) >= bright(baseline.at(x, y)) * 0.9 - 2, `${size} ${what}: pixel (${x}, ${y}) is ${shot.at(x, y)}, dimmed still`);
    }
  }

  // Play, then the pause panel.
  {
    const { context, page } = await open(['22033322', '10000010'], true, 'play');
    await waitForState(page, PLAYING, `${size}: not in play`);
    await page.waitForTimeout(1500);  // the entrance is over
    await placeEdgePoints(page);
    baseline = readPng(await page.screenshot({ path: path.join(shots, `web-${size}-play.png`) }));
    const shown = await inView(page);
    check(shown.includes('head') && shown.includes('footer') && shown.length === 2, `${size} play: in view: ${shown}`);
    await tap(page, 'Button_head_pause');
    await page.waitForTimeout(600);
    check((await inView(page)).includes('pause'), `${size} pause: no pause panel in view`);
    await expectDimmed(page, 'pause');
    await context.close();
  }
  // The first-time continue offer, declined: the result, then "Play again".
  {
    const { context, page } = await open(fullBoard, true, 'first offer');
    await page.waitForFunction((s) => Module._tessary_game_state() === s, OVER, { timeout: 20000 });
    await page.waitForTimeout(1000);
    check((await inView(page)).includes('continue_first_time'), `${size} first offer: not in view`);
    await expectDimmed(page, 'first offer');
    await tap(page, 'Button_close');
    await page.waitForTimeout(6500);  // the blocks fall away, the bars leave, the card comes in
    const result = await inView(page);
    check(result.includes('result') && !result.includes('head') && !result.includes('footer'),
      `${size} result: in view: ${result} (the head bar and the footer must have left)`);
    await expectDimmed(page, 'result');
    await tap(page, 'Button_play');
    await page.waitForTimeout(1500);
    const again = await inView(page);
    check(!again.includes('result') && again.includes('head') && again.includes('footer'), `${size} after Play again: in view: ${again}`);
    await expectUndimmed(page, 'play again');
    await context.close();
  }
  // The countdown offer.
  {
    const { context, page } = await open(fullBoard, false, 'countdown');
    await page.waitForFunction((s) => Module._tessary_game_state() === s, OVER, { timeout: 20000 });
    await page.waitForTimeout(1000);
    check((await inView(page)).includes('continue'), `${size} countdown: not in view`);
    await expectDimmed(page, 'countdown');
    await context.close();
  }
  console.log(`${size}: play, pause, both continue offers, the result and "Play again": every dimmer covers the canvas, nothing that left stays in view`);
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

    // The tab hidden is the app in the background: the unfinished game is saved at once. The
    // board is at rest first (a row the game pushes in moves the blocks), so the board saved
    // is the one a reload resumes.
    const hide = (hidden) => hideTab(page, hidden);
    await waitForState(page, PLAYING, 'mouse: not at rest before hiding the tab');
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

    // Reload: the tutorial stays finished and the game goes on. The game saves each turn at
    // rest as well, so the one to resume is the one saved last: hidden at rest, just before.
    await waitForState(page, PLAYING, 'mouse: not at rest before the reload');
    await hide(true);
    const left = await page.evaluate(() => localStorage.getItem('tessary.settings'));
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
    // The game resumed is the game saved: hidden again, it saves the same board, or that board
    // pushed up by the rows a resumed low stack takes in before it is at rest (each push moves
    // every row up one and deals a new row 0).
    await hide(true);
    const after = await page.evaluate(() => localStorage.getItem('tessary.settings'));
    await hide(false);
    const pushedUp = (from, to) => [0, 1, 2, 3].some((k) => to.slice(8 * k) === from.slice(0, 80 - 8 * k) && from.slice(80 - 8 * k).split('').every((c) => c === '0'));
    check(pushedUp(savedBoard(left), savedBoard(after)) && savedBoard(left).length === 80,
      `mouse, reloaded: the board saved before the reload (${savedBoard(left)}) is not the one resumed (${savedBoard(after)})`);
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
    const move = movableBlock(before);
    check(move, `offline: no block can move on ${before}`);
    await mouseDrag(page, move[0], move[1], move[2]);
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
    // Nothing in the address: the probes ask the site itself, and nothing goes elsewhere.
    const probesOfThisPage = [];
    page.on('request', (r) => { if (r.resourceType() === 'fetch' && r.url() === `${origin}/`) probesOfThisPage.push(r.url()); });
    await page.goto(`${origin}/`);
    await firstFrame(page, 'touch');
    for (let i = 0; i < 50 && probesOfThisPage.length < 2; ++i) await page.waitForTimeout(100);
    check(probesOfThisPage.length === 2, `touch: the probes of a page with nothing configured: ${probesOfThisPage}`);
    const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    check(size[0] === 390 * 3 && size[1] === 844 * 3, `touch: canvas backing store ${size}, expected device pixels`);
    const rest = await page.evaluate(() => ({ x: Module._tessary_design_to_css(40, 1240, 0), y: Module._tessary_design_to_css(40, 1240, 1) }));
    let moves = 0;
    await playTutorial(page, (r, c, dx) => touchDrag(page, cdp, r, c, dx, ++moves === 2 ? rest : null), 'touch');
    const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, visualViewport.scale]);
    check(scrolled[0] === 0 && scrolled[1] === 0 && scrolled[2] === 1, `touch: the page scrolled or zoomed: ${scrolled}`);
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(shots, 'web-touch-tutorial-done.png') });

    // A touch the browser cancels (a system gesture, an incoming call) puts the held block back.
    await waitForState(page, PLAYING, 'touch: not in play before the cancelled touch');
    const board = () => page.evaluate(() => { let s = ''; for (let r = 0; r < 10; ++r) for (let c = 0; c < 8; ++c) s += Module._tessary_map_cell(r, c); return s; });
    const before = await board();
    const movable = movableBlock(before);
    check(movable, `touch: no block can move on ${before}`);
    const from = await cell(page, movable[0], movable[1]), to = await cell(page, movable[0], movable[1] + movable[2]);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from.x, y: from.y, id: 5 }] });
    for (let i = 1; i <= 8; ++i) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: from.x + (to.x - from.x) * i / 8, y: from.y, id: 5 }] });
    }
    check(await page.evaluate(() => Module._tessary_holding()) === 1, 'touch: the block was not picked up');
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
    await page.waitForTimeout(300);
    check(await page.evaluate(() => Module._tessary_holding()) === 0, 'touch: after a cancelled touch the block still floats');
    const after = await board();
    check(after === before, `touch: a cancelled touch changed the board from ${before} to ${after}`);
    console.log('touch: a touch the browser cancelled put the held block back and made no move');
    await context.close();
  }
  // Every screen at three sizes (a tall phone, a tablet, a phone on its side): each dimmer
  // covers the whole canvas, and nothing of a layer that left stays in view.
  for (const [width, height] of [[390, 844], [768, 1024], [844, 390]]) {
    await screensAtSize(width, height);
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
  // Two tabs on one store: the first plays; the second says the game is open in another tab
  // and starts nothing until "Play here", which stops the first for good (it never writes
  // the store again) and plays the game the first left.
  {
    const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
    const settings = ['# tessary settings 1', 'bool tutorialFinished true', 'bool hasOpen true', 'bool isMute_music true',
      'int roundCount 4', 'int savedScore 40', 'int highScore 80'];
    for (let r = 0; r < 10; ++r) for (let c = 0; c < 8; ++c) settings.push(`int savedata${r}${c} ${r < 3 && c < 2 ? 1 : 0}`);
    await context.addInitScript((text) => { if (localStorage.getItem('tessary.settings') === null) localStorage.setItem('tessary.settings', text); },
      settings.join('\n') + '\n');
    const first = await context.newPage();
    watch(first, 'tab 1');
    await first.goto(quiet);
    await firstFrame(first, 'tab 1');
    await waitForState(first, PLAYING, 'tab 1: not in play');
    const second = await context.newPage();
    watch(second, 'tab 2');
    await second.goto(quiet);
    await second.waitForSelector('#play-here', { timeout: 10000 })
      .catch(() => { throw new Error('tab 2: no "Play here" while tab 1 plays'); });
    const said = await second.evaluate(() => document.getElementById('elsewhere').textContent);
    check(/open in another tab/.test(said), `tab 2 says: ${said}`);
    check(await second.evaluate(() => !document.querySelector('script[src^="tessary."]') && Module.tessaryFirstFrame === undefined),
      'tab 2 started a game of its own beside tab 1');
    await second.screenshot({ path: path.join(shots, 'web-second-tab.png') });

    // Tab 1's writes of the store, counted from here on; the music switch shows the count works.
    await first.evaluate(() => {
      window.storeWrites = 0;
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (String(key).startsWith('tessary.settings')) window.storeWrites++;
        return set.call(this, key, value);
      };
    });
    const musicSwitch = (page) => page.evaluate(() => ({ x: Module.ccall('tessary_node_css', 'number', ['string', 'number'], ['Button_bgm_without', 0]),
                                                        y: Module.ccall('tessary_node_css', 'number', ['string', 'number'], ['Button_bgm_without', 1]) }));
    await first.bringToFront();  // the tab in front plays; one behind is in the background
    await first.waitForTimeout(300);
    let at = await musicSwitch(first);
    check(at.x > 0, 'tab 1: no music switch on screen');
    // The loading ad's break may hold the screen for a moment at first, and the banner strip
    // may come in and move the switch: click where it is now until the switch is stored.
    const musicStored = () => first.evaluate(() => /bool isMute_music false/.test(localStorage.getItem('tessary.settings') || ''));
    for (let tries = 0; tries < 20 && !await musicStored(); ++tries) {
      at = await musicSwitch(first);
      await first.mouse.click(at.x, at.y);
      await first.waitForTimeout(500);
    }
    check(await first.evaluate(() => window.storeWrites) > 0, 'tab 1: the music switch wrote no store');
    const left = await first.evaluate(() => localStorage.getItem('tessary.settings'));
    check(/bool isMute_music false/.test(left), `tab 1: the music switch was not stored:\n${left}`);

    await second.bringToFront();
    await second.click('#play-here');
    await firstFrame(second, 'tab 2, playing here');
    await waitForState(second, PLAYING, 'tab 2: not in play after "Play here"');
    await first.waitForSelector('#play-here', { timeout: 10000 })
      .catch(() => { throw new Error('tab 1: still playing after tab 2 took over'); });
    const stoppedSays = await first.evaluate(() => document.getElementById('elsewhere').textContent);
    check(/playing in another tab/.test(stoppedSays), `tab 1 says: ${stoppedSays}`);
    // The stopped tab gets what a tab gets: hidden and shown again, a click on its canvas.
    await first.evaluate(() => { window.storeWrites = 0; });
    await first.evaluate(({ x, y }) => {
      for (const hidden of [true, false]) {
        Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      }
      const canvas = document.getElementById('canvas');
      for (const type of ['mousedown', 'mouseup']) canvas.dispatchEvent(new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, button: 0 }));
    }, at);
    await first.waitForTimeout(500);
    check(await first.evaluate(() => window.storeWrites) === 0, 'tab 1 wrote the store after tab 2 took over');
    // Tab 2 plays what tab 1 left, and keeps it: hidden, it saves tab 1's music switch.
    await second.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const kept = await second.evaluate(() => localStorage.getItem('tessary.settings'));
    check(/bool isMute_music false/.test(kept) && savedBoard(kept) === savedBoard(left),
      `tab 2 did not keep the game tab 1 left:\n${kept}`);
    await first.screenshot({ path: path.join(shots, 'web-tab-taken-over.png') });
    console.log('tabs: a second tab waited, took the game over with "Play here", and the first never wrote the store again');
    await context.close();
  }
  // localStorage full: each save fails as on a full disk. The game plays on, says so once
  // ("Progress can't be saved: …") and logs the failure once, however many saves meet it.
  {
    const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
    const settings = ['# tessary settings 1', 'bool tutorialFinished true', 'bool hasOpen true', 'int roundCount 4'];
    await context.addInitScript((text) => {
      localStorage.setItem('tessary.settings', text);
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === 'tessary.settings') throw new DOMException('the quota is full', 'QuotaExceededError');
        return set.call(this, key, value);
      };
    }, settings.join('\n') + '\n');
    const page = await context.newPage();
    watch(page, 'full');
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(quiet);
    await firstFrame(page, 'full');
    await waitForState(page, PLAYING, 'full: not in play');  // rows dealt and at rest: saves tried
    await page.waitForTimeout(1000);
    const told = lines.filter((l) => l.includes("Progress can't be saved: No space left on device"));
    const logged = lines.filter((l) => l.includes('settings: could not save'));
    check(told.length === 1, `full: the player was told ${told.length} times:\n${told.join('\n')}`);
    check(logged.length === 1, `full: the failure was logged ${logged.length} times:\n${logged.join('\n')}`);
    await page.screenshot({ path: path.join(shots, 'web-storage-full.png') });
    console.log(`full: a full localStorage is told once and logged once; the game plays on`);
    await context.close();
  }
  // The desktop's keys in the browser: Esc or P pause and resume, H asks for a hint, Backspace
  // undoes; the page keeps them (no scrolling, no going back) unless a text field has the focus.
  {
    const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
    // No hints left, so H's button offers a rewarded video for one: a card whatever the board
    // (whether a hint exists depends on the row the game adds).
    const settings = ['# tessary settings 1', 'bool tutorialFinished true', 'bool hasOpen true', 'int roundCount 4',
      'int item_tip 0', 'int item_return 3'];
    const rows = ['11111100', '22000000'];
    for (let r = 0; r < 10; ++r) for (let c = 0; c < 8; ++c) settings.push(`int savedata${r}${c} ${rows[r] ? rows[r][c] : 0}`);
    await context.addInitScript((text) => { if (localStorage.getItem('tessary.settings') === null) localStorage.setItem('tessary.settings', text); },
      settings.join('\n') + '\n');
    const page = await context.newPage();
    watch(page, 'keys');
    await page.goto(quiet);
    await firstFrame(page, 'keys');
    await waitForState(page, PLAYING, 'keys: not in play');
    await page.evaluate(() => {
      window.tessaryKeys = [];
      window.addEventListener('keydown', (e) => window.tessaryKeys.push(`${e.key} ${e.defaultPrevented ? 'kept' : 'left'}`));
    });
    // A text field with the focus gets its keys; the game sees none of them.
    await page.evaluate(() => { const f = document.body.appendChild(document.createElement('input')); f.id = 'field'; f.focus(); });
    await page.keyboard.press('h');
    await page.keyboard.press('Escape');
    await page.waitForTimeout(300);
    let s = await hostStatus(page);
    check(!s.paused && s.card === 0, `keys: keys typed into a text field reached the game: ${JSON.stringify(s)}`);
    check(await page.evaluate(() => document.getElementById('field').value) === 'h', 'keys: the text field did not get its key');
    await page.evaluate(() => document.getElementById('field').remove());

    // A move to undo, once the row the game adds at the start is in.
    await page.waitForTimeout(2500);
    await waitForState(page, PLAYING, 'keys: not in play before the move');
    const unmoved = await boardNow(page);
    const move = movableBlock(unmoved);
    check(move, `keys: no block can move on ${unmoved}`);
    await mouseDrag(page, move[0], move[1], move[2]);
    await page.waitForTimeout(1500);
    await waitForState(page, PLAYING, 'keys: not in play after a move');
    check(await boardNow(page) !== unmoved, `keys: the move at row ${move[0]}, column ${move[1]} changed nothing`);
    await page.keyboard.press('Backspace');
    s = await waitForHost(page, (h) => h.backs === 2, 'keys: Backspace undid nothing');
    await page.waitForTimeout(1000);
    await page.keyboard.press('Escape');
    await waitForHost(page, (h) => h.paused, 'keys: Esc did not pause');
    await page.waitForTimeout(500);
    await page.keyboard.press('p');
    await waitForHost(page, (h) => !h.paused, 'keys: P did not resume');
    await waitForState(page, PLAYING, 'keys: not in play after P');
    await page.waitForTimeout(1000);
    await page.keyboard.press('H');
    s = await waitForHost(page, (h) => h.card === 2, 'keys: H with no hints left offered no video');
    await page.keyboard.press('Escape');  // a card in front takes no keys
    await page.waitForTimeout(300);
    check(!(await hostStatus(page)).paused, 'keys: Esc paused the game behind the card');
    s = await waitForHost(page, (h) => h.mayClose, 'keys: the video never offered to close');
    await page.mouse.click(s.close[0], s.close[1]);
    await waitForHost(page, (h) => h.card === 0, 'keys: the video did not close');
    const seen = await page.evaluate(() => window.tessaryKeys);
    check(seen.filter((k) => k !== 'h left' && k !== 'Escape left').every((k) => k.endsWith(' kept')), `keys: the page was left a key: ${seen}`);
    const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, history.length]);
    check(scrolled[0] === 0 && scrolled[1] === 0, `keys: the page scrolled: ${scrolled}`);
    console.log(`keys: a text field keeps its keys; Backspace undid (undos left ${s.backs}), Esc paused, P resumed, H offered a video for a hint; seen ${seen.join(', ')}`);
    await context.close();
  }
  // The web host as a phone: a rewarded video shows its card, counts down and earns only when
  // watched to its end; the device id is random per browser and kept; a lost WebGL context
  // comes back with every texture.
  let firstDeviceId = '';
  {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const settings = ['# tessary settings 1', 'bool tutorialFinished true', 'bool hasOpen true', 'int roundCount 4', 'int item_tip 0',
      'int savedata00 1', 'int savedata01 1'];
    await context.addInitScript((text) => { if (localStorage.getItem('tessary.settings') === null) localStorage.setItem('tessary.settings', text); },
      settings.join('\n') + '\n');
    const page = await context.newPage();
    watch(page, 'rewarded');
    const before = records.length;
    await page.goto(`${origin}/?log=${origin}/log&interstitial-ads=never&ad-seconds=3`);
    await firstFrame(page, 'rewarded');
    await waitForState(page, PLAYING, 'rewarded: not in play');
    const tap = async (at) => { await page.touchscreen.tap(at.x, at.y); };
    const hintButton = await nodeAt(page, 'btn_tips');
    check(hintButton.x > 0, 'rewarded: no hint button on screen');
    // The button takes no tap while the board is busy (a row coming in): tapped until it answers.
    const tapHintUntilCard = async (what) => {
      for (let i = 0; i < 20; ++i) {
        await tap(hintButton);
        await page.waitForTimeout(250);
        const h = await hostStatus(page);
        if (h.card === 2) return h;
      }
      throw new Error(`rewarded: no card for ${what}`);
    };
    // Closed early: no reward.
    let s = await tapHintUntilCard('the video');
    check(!s.mayClose && /^Reward in 3 s$/.test(s.countdown), `rewarded: the card opened with ${JSON.stringify(s)}`);  // within its first second
    await page.screenshot({ path: path.join(shots, 'web-rewarded-video.png') });
    s = await waitForHost(page, (h) => h.mayClose, 'rewarded: the video never offered to close');
    check(!s.earned && /^Reward in [12] s$/.test(s.countdown), `rewarded: the countdown did not count down: ${JSON.stringify(s)}`);
    await tap({ x: s.close[0], y: s.close[1] });
    s = await waitForHost(page, (h) => h.card === 0, 'rewarded: Skip did not close the video');
    await page.waitForTimeout(500);
    check((await hostStatus(page)).tips === 0, 'rewarded: a video closed early earned a hint');
    // Watched to its end: the reward.
    await tapHintUntilCard('the second video');
    s = await waitForHost(page, (h) => h.earned, 'rewarded: the video never earned its reward', 10000);
    check(s.countdown === 'Reward earned', `rewarded: the card says ${s.countdown}`);
    await tap({ x: s.close[0], y: s.close[1] });
    s = await waitForHost(page, (h) => h.card === 0 && h.tips > 0, 'rewarded: the watched video earned no hint');
    console.log(`rewarded: closed early it earned nothing; watched to its end it earned ${s.tips} hints`);

    // The device id: 32 random hex digits, kept in localStorage, sent with the records.
    firstDeviceId = s.deviceId;
    check(/^[0-9a-f]{32}$/.test(firstDeviceId), `device id: ${firstDeviceId}`);
    check(await page.evaluate(() => localStorage.getItem('tessary.device-id')) === firstDeviceId, 'device id: not kept in localStorage');
    const device = records.slice(before).find((r) => r.startsWith('/log/Device.php'));
    check(device && device.includes(`virtual_device_id=${firstDeviceId}&`) && device.includes('&idfa=&'),
      `device id: the Device record is ${device}`);
    const gameTime = records.slice(before).find((r) => r.startsWith('/log/GameTimeLog.php'));
    check(gameTime && gameTime.endsWith('&version=1.0.0'), `version: the Game time record is ${gameTime}`);

    // WEBGL_lose_context: the context goes, play goes on, and it comes back with every texture.
    const texturesBefore = (await hostStatus(page)).textures;
    await page.evaluate(() => { Module.tessaryLoseContext = Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context'); Module.tessaryLoseContext.loseContext(); });
    await page.waitForTimeout(500);
    check((await hostStatus(page)).textures === 0, 'context: textures counted on a lost context');
    await page.evaluate(() => Module.tessaryLoseContext.restoreContext());
    s = await waitForHost(page, (h) => h.restores === 1 && h.textures > 0, 'context: not restored with its textures');
    await page.waitForTimeout(500);
    const shot = await page.screenshot({ path: path.join(shots, 'web-context-restored.png') });
    await tap(await nodeAt(page, 'Button_head_pause'));  // the game still answers
    await waitForHost(page, (h) => h.paused, 'context: the game did not answer after the context came back');
    console.log(`context: lost and restored; ${s.textures} textures uploaded again (${texturesBefore} before), screenshot ${shot.length} bytes`);
    await context.close();
  }
  // A second fresh browser sends its own device id.
  {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    watch(page, 'second browser');
    const before = records.length;
    await page.goto(`${origin}/?log=${origin}/log&interstitial-ads=never`);
    await firstFrame(page, 'second browser');
    const id = (await hostStatus(page)).deviceId;
    for (let i = 0; i < 50 && !records.slice(before).some((r) => r.startsWith('/log/Device.php')); ++i) await page.waitForTimeout(100);
    const device = records.slice(before).find((r) => r.startsWith('/log/Device.php'));
    check(/^[0-9a-f]{32}$/.test(id) && id !== firstDeviceId && device && device.includes(`virtual_device_id=${id}&`),
      `second browser: device id ${id} (the first browser's: ${firstDeviceId}), record ${device}`);
    console.log(`device ids: ${firstDeviceId} and ${id} from two fresh browsers`);
    await context.close();
  }
  // The browser decodes the content's pictures and the game puts them into its textures as
  // they are: each must hold exactly the values the game's own decoder makes (the PNGs), or
  // nearly (the JPEGs: two decoders' rounding). A browser premultiplying the alpha or
  // managing the colours would change them. Read back through a WebGL texture of its own.
  {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
    const page = await context.newPage();
    watch(page, 'pictures');
    await page.goto(quiet);
    await firstFrame(page, 'pictures');
    await page.waitForFunction(() => Module.tessaryStages.all, null, { timeout: 30000 });
    const results = await page.evaluate(async () => {
      const gl = document.createElement('canvas').getContext('webgl');
      const out = [];
      const names = tessarySite.pictures.concat(...tessarySite.stages.map((stage) => stage.files.map(([n]) => n)));
      {
        for (const name of names.filter((n) => /\.(png|jpe?g)$/.test(n))) {
          const bytes = FS.readFile('/' + name);
          const bitmap = await createImageBitmap(new Blob([bytes]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
          const w = bitmap.width, h = bitmap.height;
          const texture = gl.createTexture();
          gl.bindTexture(gl.TEXTURE_2D, texture);
          gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
          const framebuffer = gl.createFramebuffer();
          gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
          gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
          const browser = new Uint8Array(w * h * 4);
          gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, browser);
          gl.deleteFramebuffer(framebuffer);
          gl.deleteTexture(texture);
          bitmap.close();
          const side = (axis) => Module.ccall('tessary_decoded_side', 'number', ['string', 'number'], [name, axis]);
          const at = Module.ccall('tessary_decode_picture', 'number', ['string'], [name]);
          const jpeg = bytes[0] === 0xff && bytes[1] === 0xd8;  // by the bytes: the background is a JPEG named .png
          if (!at || side(0) !== w || side(1) !== h) { out.push({ name, jpeg, largest: 255, differing: w * h }); continue; }
          const game = HEAPU8.subarray(at, at + w * h * 4);
          let largest = 0, differing = 0;
          for (let i = 0; i < game.length; ++i) {
            const d = Math.abs(game[i] - browser[i]);
            if (d) { ++differing; if (d > largest) largest = d; }
          }
          out.push({ name, jpeg, largest, differing });
        }
      }
      return out;
    });
    for (const r of results) {
      const allowed = r.jpeg ? 8 : 0;
      check(r.largest <= allowed, `pictures: ${r.name} as the browser decodes it differs from the game's decoding by up to ${r.largest} in ${r.differing} values`);
    }
    const jpegs = results.filter((r) => r.jpeg);
    console.log(`pictures: ${results.length - jpegs.length} PNGs decoded by the browser exactly as by the game; ${jpegs.length} JPEGs within ` +
      `${Math.max(0, ...jpegs.map((r) => r.largest))} of 255`);
    await context.close();
  }
  // Work taken off the path to the first frame must not change what the game gets. The
  // canvas's WebGL context, made by the page while the game's files arrive, has the
  // attributes the game asks for (the game's own request gets that context). The
  // AudioContext is made once the first frame is up; effects asked for before it exists are
  // kept and played once it does, in the order asked, each once decoded, and one stopped
  // meanwhile is not played.
  {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
    await context.addInitScript(() => {
      window.tessaryAsked = { webgl: [], audioAfterFirstFrame: [], started: [] };
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
        if (this.id === 'canvas' && kind === 'webgl') tessaryAsked.webgl.push(JSON.stringify(attributes || {}));
        return getContext.call(this, kind, attributes);
      };
      const Made = window.AudioContext;
      window.AudioContext = function (...args) {
        tessaryAsked.audioAfterFirstFrame.push(typeof Module !== 'undefined' && Module.tessaryFirstFrame !== undefined);
        return new Made(...args);
      };
      window.AudioContext.prototype = Made.prototype;
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...args) {
        tessaryAsked.started.push(this.buffer);
        return start.apply(this, args);
      };
    });
    const page = await context.newPage();
    watch(page, 'first frame work');
    await page.goto(quiet);
    await firstFrame(page, 'first frame work');
    await page.waitForFunction(() => Module.engineAudio.context !== null, null, { timeout: 10000 });
    const asked = await page.evaluate(() => ({ webgl: tessaryAsked.webgl, audio: tessaryAsked.audioAfterFirstFrame }));
    const standard = ['alpha', 'depth', 'stencil', 'antialias', 'premultipliedAlpha', 'preserveDrawingBuffer', 'powerPreference',
      'failIfMajorPerformanceCaveat'];
    const pick = (text) => JSON.stringify(standard.map((key) => JSON.parse(text)[key]));
    check(asked.webgl.length === 2 && pick(asked.webgl[0]) === pick(asked.webgl[1]),
      `first frame work: the page's WebGL context and the game's differ: ${asked.webgl.join(' / ')}`);
    check(asked.audio.length === 1 && asked.audio[0], `first frame work: AudioContexts made (after the first frame?): ${asked.audio}`);
    const played = await page.evaluate(async () => {
      const names = ['res/sound/add_block.mp3', 'res/sound/alarm.mp3', 'res/sound/block_drop.mp3'];
      const text = (value) => {
        const size = lengthBytesUTF8(value) + 1, at = _malloc(size);
        stringToUTF8(value, at, size);
        return at;
      };
      engineAudioInit();  // sound as at the launch: no context yet
      for (const name of names) {
        const bytes = FS.readFile('/' + name), at = _malloc(bytes.length);
        HEAPU8.set(bytes, at);
        engineAudioDecode(text(name), at, bytes.length);
      }
      const ids = names.map((name, i) => engineAudioPlay(text(name), 900 + i, 0, 1, 0, 1));
      engineAudioStop(901);
      tessaryAsked.started.length = 0;
      Module.engineAudio.start();
      await Module.engineAudio.lastKeptPlay;
      const byBuffer = new Map(Object.entries(Module.engineAudio.buffers).map(([name, buffer]) => [buffer, name]));
      return { ids, started: tessaryAsked.started.map((buffer) => byBuffer.get(buffer) || 'another sound') };
    });
    check(played.ids.join() === '900,901,902' && played.started.join() === 'res/sound/add_block.mp3,res/sound/block_drop.mp3',
      `first frame work: effects asked before the AudioContext (ids ${played.ids}, the second stopped) played as ${played.started}`);
    console.log('first frame work: the page\'s WebGL context is the one the game asks for; the AudioContext came after the first frame; ' +
      `effects asked before it played once it was made, in order, the stopped one not (${played.started.length})`);
    await context.close();
  }
  // The game-over interstitial, sharing and the leaderboard, as a phone: a full board ends the
  // game at once; the loading ad comes first and is closed, then the continue offer; the
  // game-over ad shows at its turn and its close returns to the result card; Share fills the
  // clipboard; after a reload and a second finished game the leaderboard lists both.
  {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
    await context.route(/^https:\/\/play\.google\.com\//, (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<title>store</title>' }));
    await context.addInitScript((text) => { if (localStorage.getItem('tessary.settings') === null) localStorage.setItem('tessary.settings', text); },
      fullBoardSettings(['int gameoverCount 2']));
    const page = await context.newPage();
    watch(page, 'game over');
    const tap = async (at) => { await page.touchscreen.tap(at.x, at.y); };
    const tapWhenShown = async (name, timeout) => {
      const deadline = Date.now() + timeout;
      for (;;) {
        const at = await nodeAt(page, name);
        if (at.x >= 0) { await tap(at); return; }
        check(Date.now() < deadline, `game over: ${name} never came on screen`);
        await page.waitForTimeout(100);
      }
    };
    await page.goto(`${origin}/?ad-seconds=3`);
    await firstFrame(page, 'game over');
    let s = await waitForHost(page, (h) => h.card === 1, 'game over: no loading interstitial');
    s = await waitForHost(page, (h) => h.mayClose, 'game over: the loading interstitial never offered to close');
    await tap({ x: s.close[0], y: s.close[1] });
    await waitForHost(page, (h) => h.card === 0, 'game over: the loading interstitial did not close');
    await tapWhenShown('Button_close', 5000);  // the continue offer, declined
    s = await waitForHost(page, (h) => h.card === 1, 'game over: no interstitial at the game-over ad\'s turn', 15000);
    await page.screenshot({ path: path.join(shots, 'web-interstitial.png') });
    s = await waitForHost(page, (h) => h.mayClose, 'game over: the interstitial never offered to close');
    await tap({ x: s.close[0], y: s.close[1] });
    await waitForHost(page, (h) => h.card === 0, 'game over: the interstitial did not close');
    check(await state(page) === 7, `game over: not back on the result card (state ${await state(page)})`);
    await page.waitForTimeout(2000);
    await tapWhenShown('Button_4', 5000);  // Share
    s = await waitForHost(page, (h) => h.toast.startsWith('Copied: '), 'share: no toast');
    const clipboard = await page.evaluate(() => navigator.clipboard.readText());
    check(clipboard === 'I scored 60 in Tessary', `share: the clipboard holds "${clipboard}"`);
    await page.screenshot({ path: path.join(shots, 'web-share.png') });
    console.log(`game over: the loading and the game-over interstitials showed and closed; share copied "${clipboard}"`);

    // A second game with a new best, after a reload: both are on the leaderboard.
    // Seeded from a page of the site without the game, which would save over it as it goes.
    await page.goto(`${origin}/seed.html`);
    await page.evaluate((text) => localStorage.setItem('tessary.settings', text), fullBoardSettings(['int gameoverCount 5']).replace('int highScore 80', 'int highScore 120'));
    await page.goto(`${origin}/?interstitial-ads=never&rewarded-ads=never`);
    await firstFrame(page, 'leaderboard');
    await waitForState(page, 7, 'leaderboard: the second game did not end');
    await tapWhenShown('Button_1', 10000);  // Ranks
    await page.waitForTimeout(3000);
    if ((await hostStatus(page)).card !== 3) await tapWhenShown('Button_1', 5000);  // the card was still coming in
    s = await waitForHost(page, (h) => h.card === 3, 'leaderboard: Ranks opened no list');
    check(JSON.stringify(s.board) === '[120,80]', `leaderboard: ${JSON.stringify(s.board)}`);
    await page.screenshot({ path: path.join(shots, 'web-leaderboard.png') });
    await page.reload();
    await firstFrame(page, 'leaderboard, reloaded');
    s = await hostStatus(page);
    check(JSON.stringify(s.board) === '[120,80]', `leaderboard after a reload: ${JSON.stringify(s.board)}`);
    console.log(`leaderboard: ${JSON.stringify(s.board)} after a reload`);
    await context.close();
  }
  // A replay link (#replay=CODE): the game a script played in the wasm runner plays back in
  // the page to its console line and its board, the player's own localStorage is byte for
  // byte as before, and Play goes to the player's own game with the code gone from the address.
  {
    const runner = path.join(path.dirname(site), 'tessary-sim.js');
    const script = ['setting tutorialFinished true', 'setting roundCount 6', 'board 0 22033300', 'board 1 10010000',
      'board 2 10000000', 'board 3 10000000', 'start', 'wait 1', 'drag 1 3 2', 'wait 3', 'drag 2 5 2', 'wait 3',
      'tap btn_back', 'wait 3', 'drag 0 0 1', 'wait 3', 'dump replay map score'].join('\n') + '\n';
    const played = JSON.parse(execFileSync('node', [runner], { input: script }).toString().trim().split('\n').pop());
    check(played.replay && played.replay.length > 20, `replay link: the script's game has no code: ${JSON.stringify(played)}`);
    const context = await browser.newContext({ viewport: { width: 450, height: 800 }, deviceScaleFactor: 1 });
    await context.addInitScript((text) => { if (localStorage.getItem('tessary.settings') === null) localStorage.setItem('tessary.settings', text); },
      returningPlayer(['44440000', '22000000', '10000000'], false));
    // The player's own game first, so that its storage holds what a player's does.
    const own = await context.newPage();
    watch(own, 'replay link, own game');
    await own.goto(quiet);
    await firstFrame(own, 'replay link, own game');
    await waitForState(own, PLAYING, 'replay link: the own game never came to rest');
    await own.close();
    // Read from a page of the site that runs no game, so reading changes nothing.
    const storage = async () => {
      const reader = await context.newPage();
      await reader.goto(`${origin}/manifest.webmanifest`);
      const all = await reader.evaluate(() => JSON.stringify(Object.keys(localStorage).sort().map((k) => [k, localStorage.getItem(k)])));
      await reader.close();
      return all;
    };
    const before = await storage();
    check(/savedata/.test(before), `replay link: the player's storage holds no saved game: ${before}`);

    const page = await context.newPage();
    watch(page, 'replay link');
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.goto(`${quiet}#replay=${played.replay}`);
    await firstFrame(page, 'replay link');
    const finished = `replay: finished, score ${played.score}`;
    await page.waitForFunction(() => true);
    for (let waited = 0; !lines.includes(finished) && waited < 60000; waited += 250) await page.waitForTimeout(250);
    check(lines.includes(finished), `replay link: no "${finished}" on the console: ${lines.filter((l) => /replay/.test(l)).join(' | ')}`);
    const rows = await page.evaluate(() => Array.from({ length: 10 }, (_, r) => Array.from({ length: 8 }, (_, c) => Module._tessary_map_cell(r, c)).join('')));
    check(JSON.stringify(rows) === JSON.stringify(played.map), `replay link: the board ${JSON.stringify(rows)}, the game's ${JSON.stringify(played.map)}`);
    await page.screenshot({ path: path.join(shots, 'web-replay-finished.png') });
    const after = await storage();
    check(after === before, `replay link: localStorage changed while viewing:\nbefore ${before}\nafter  ${after}`);
    console.log(`replay link: "${finished}" on the console, the game's board, localStorage byte-identical (${before.length} bytes)`);

    const play = await nodeAt(page, 'replay_play');
    check(play.x > 0, 'replay link: no Play on the bar');
    await page.mouse.click(play.x, play.y);
    // The own game launches anew (its loading screen first): in play once the bar is gone.
    await page.waitForFunction(() => Module.ccall('tessary_node_css', 'number', ['string', 'number'], ['replay_play', 0]) < 0 &&
      Module._tessary_map_cell(0, 0) >= 0, null, { timeout: 20000 }).catch(() => { throw new Error('replay link: Play did not leave the replay'); });
    await waitForState(page, PLAYING, 'replay link: Play did not bring the own game');
    const hash = await page.evaluate(() => window.location.hash);
    check(hash === '', `replay link: the address keeps ${hash} after Play`);
    const ownRows = await page.evaluate(() => Array.from({ length: 10 }, (_, r) => Array.from({ length: 8 }, (_, c) => Module._tessary_map_cell(r, c)).join('')));
    check(ownRows.includes('44440000'), `replay link: Play's board is not the player's: ${JSON.stringify(ownRows)}`);
    console.log('replay link: Play went to the player\'s own game and dropped the code from the address');
    await page.close();

    // A first visit through the link: watching keeps nothing in the browser (no settings, no
    // device id, no leaderboard) until the visitor plays their own game.
    {
      const fresh = await browser.newContext({ viewport: { width: 450, height: 800 }, deviceScaleFactor: 1 });
      const visit = await fresh.newPage();
      watch(visit, 'replay link, first visit');
      const heard = [];
      visit.on('console', (m) => heard.push(m.text()));
      await visit.goto(`${quiet}#replay=${played.replay}`);
      await firstFrame(visit, 'replay link, first visit');
      for (let waited = 0; !heard.includes(finished) && waited < 60000; waited += 250) await visit.waitForTimeout(250);
      check(heard.includes(finished), `replay link, first visit: no "${finished}" on the console`);
      const kept = await visit.evaluate(() => Object.keys(localStorage).sort().join(' '));
      check(kept === '', `replay link, first visit: watching kept "${kept}" in localStorage`);
      console.log('replay link: a first visit that only watches keeps nothing in localStorage');
      await fresh.close();
    }

    // A code that does not decode: its reason on the console and over the player's own game.
    const refused = await context.newPage();
    watch(refused, 'replay link, refused');
    const said = [];
    refused.on('console', (m) => said.push(m.text()));
    await refused.goto(`${quiet}#replay=${played.replay.slice(0, -6)}`);
    await firstFrame(refused, 'replay link, refused');
    await waitForState(refused, PLAYING, 'replay link: a refused code did not bring the own game');
    const reason = said.find((l) => /^replay: refused: the replay code does not decode/.test(l));
    check(reason, `replay link: no refusal on the console: ${said.filter((l) => /replay/.test(l)).join(' | ')}`);
    check(await refused.evaluate(() => window.location.hash) === '', 'replay link: a refused code stays in the address');
    check((await nodeAt(refused, 'replay_play')).x < 0, 'replay link: a refused code shows the bar');
    console.log(`replay link: a cut code is refused ("${reason}") and the player's own game plays`);
    await context.close();
  }
  // For people and tools that cannot see the canvas: its role and name, the manifest's id,
  // language and screenshots, and without JavaScript a note that the game needs it.
  {
    const context = await browser.newContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    watch(page, 'page parts');
    await page.goto(`${origin}/`);
    const note = await page.innerText('body');
    check(/needs JavaScript/.test(note) && !/Loading/.test(note), `page parts: without JavaScript the page says "${note}"`);
    const canvas = await page.evaluate(() => ({ role: document.getElementById('canvas').getAttribute('role'),
                                                label: document.getElementById('canvas').getAttribute('aria-label') || '' }));
    check(canvas.role && canvas.label.startsWith('Tessary'), `page parts: the canvas is ${JSON.stringify(canvas)}`);
    const manifest = await (await page.request.get(`${origin}/manifest.webmanifest`)).json();
    check(manifest.id && manifest.lang === 'en' && manifest.screenshots.length >= 1, `page parts: the manifest lacks id, lang or screenshots`);
    for (const shot of manifest.screenshots) {
      const answer = await page.request.get(`${origin}/${shot.src}`);
      check(answer.ok() && answer.headers()['content-type'] === shot.type, `page parts: screenshot ${shot.src}: ${answer.status()}`);
    }
    console.log(`page parts: the canvas is a labelled ${canvas.role}; the manifest has id ${manifest.id}, lang ${manifest.lang} and ${manifest.screenshots.length} screenshots; without JavaScript: "${note.trim()}"`);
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
