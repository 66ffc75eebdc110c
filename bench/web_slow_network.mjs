// The measure behind bench/web-slow-network.sh: one first visit over a slowed link.
//   node web_slow_network.mjs SITE_DIR   (NODE_PATH holds playwright-core)
// With TESSARY_WEB_TIMELINE=1 it also writes the visit's timeline on stderr: each file's
// request, first byte and last byte, and when the wasm was compiled, the WebGL and audio
// contexts made and the first frame drawn (ms after navigation).
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const site = path.resolve(process.argv[2]);

const BITS_PER_SECOND = 1.6e6, LATENCY_MS = 150, CHUNK = 16 * 1024;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.mp3': 'audio/mpeg', '.data': 'application/octet-stream' };

// One link for every response: chunks go out one after another at the link's rate.
let linkFreeAt = 0;
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function send(res, body) {
  for (let at = 0; at < body.length; at += CHUNK) {
    const chunk = body.subarray(at, at + CHUNK);
    const start = Math.max(performance.now(), linkFreeAt);
    linkFreeAt = start + chunk.length * 8 / BITS_PER_SECOND * 1000;
    await sleep(linkFreeAt - performance.now());
    res.write(chunk);
  }
  res.end();
}

const served = new Map();
const sent = [];  // [time, bytes] per response, on the server's clock
const server = http.createServer(async (req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (url.pathname.startsWith('/log/') || url.pathname.startsWith('/probe')) { res.writeHead(204); res.end(); return; }
  const file = path.join(site, url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname));
  if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) { res.writeHead(404); res.end(); return; }
  served.set(url.pathname, (served.get(url.pathname) || 0) + 1);
  const brotli = /\bbr\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.br');
  const body = fs.readFileSync(brotli ? file + '.br' : file);
  await sleep(LATENCY_MS);
  const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache', 'Content-Length': body.length };
  if (brotli) headers['Content-Encoding'] = 'br';
  res.writeHead(200, headers);
  await send(res, body);
  sent.push([performance.now(), body.length]);
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({ executablePath: execFileSync('sh', ['-c', 'command -v chromium']).toString().trim(), headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'] });
let failed = false;
try {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const timeline = process.env.TESSARY_WEB_TIMELINE === '1';
  if (timeline) {
    await page.addInitScript(() => {
      const moments = (window.tessaryMoments = []);
      const after = (what, promise) => promise.then((r) => { moments.push([what, performance.now()]); return r; });
      const instantiate = WebAssembly.instantiateStreaming;
      WebAssembly.instantiateStreaming = (...args) => after('wasm compiled and instantiated', instantiate.apply(WebAssembly, args));
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (...args) {
        const made = getContext.apply(this, args);
        moments.push([`${args[0]} context asked for`, performance.now()]);
        return made;
      };
      const Audio = window.AudioContext;
      window.AudioContext = function (...args) {
        const made = new Audio(...args);
        moments.push(['AudioContext made', performance.now()]);
        return made;
      };
      window.AudioContext.prototype = Audio.prototype;
    });
  }
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const navigated = performance.now();
  await page.goto(`${origin}/?log=&probe1=&probe2=`, { waitUntil: 'commit', timeout: 120000 });
  await page.waitForFunction(() => Module.tessaryFirstFrame !== undefined, null, { timeout: 120000, polling: 50 });
  const firstFrame = await page.evaluate(() => Module.tessaryFirstFrame);
  const firstFrameServerClock = navigated + firstFrame;
  await page.waitForFunction(() => Module.tessaryPlaySceneFrame !== undefined, null, { timeout: 120000, polling: 50 });
  const playScene = await page.evaluate(() => Module.tessaryPlaySceneFrame);
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await sleep(2000);  // the worker's install and what the page fetches later
  const wasmMemory = await page.evaluate(() => Module.HEAP8.length / 1048576);
  const before = sent.filter(([t]) => t <= firstFrameServerClock).reduce((n, [, b]) => n + b, 0);
  const beforePlay = sent.filter(([t]) => t <= navigated + playScene).reduce((n, [, b]) => n + b, 0);
  if (timeline) {
    const seen = await page.evaluate(() => ({
      files: performance.getEntriesByType('resource').map((r) => [r.name.replace(/^.*\//, ''), r.startTime, r.responseStart, r.responseEnd, r.encodedBodySize]),
      moments: window.tessaryMoments.concat([['first frame', Module.tessaryFirstFrame], ['play scene', Module.tessaryPlaySceneFrame]]),
    }));
    const ms = (t) => String(Math.round(t)).padStart(6);
    for (const [name, asked, first, last, bytes] of seen.files)
      console.error(`${ms(asked)} ${ms(first)} ${ms(last)}  ${String(bytes).padStart(7)} B  ${name}`);
    for (const [what, at] of seen.moments.sort((a, b) => a[1] - b[1])) console.error(`${ms(at)}  ${what}`);
  }
  const twice = [...served].filter(([, n]) => n > 1).length;
  const line = (name, value, unit, goal) => console.log(JSON.stringify({ name, value, unit, goal, better: 'lower' }));
  line('web on a slow phone network: loading screen\'s first frame', Number((firstFrame / 1000).toFixed(2)), 's', 2);
  line('web on a slow phone network: play scene\'s first frame', Number((playScene / 1000).toFixed(2)), 's', 6);
  line('web on a slow phone network: bytes before the first frame', Number((before / 1e6).toFixed(2)), 'MB', null);
  line('web on a slow phone network: bytes before the play scene', Number((beforePlay / 1e6).toFixed(2)), 'MB', null);
  line('web on a slow phone network: files fetched more than once', twice, 'files', 0);
  line('web: wasm memory in play', Number(wasmMemory.toFixed(1)), 'MiB', 32);
} catch (e) {
  console.error(`web-slow-network: ${e.message}`);
  failed = true;
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
