// The web build sends its usage records to a real tessary-logserver on another origin (a
// port of its own on 127.0.0.1): the records must be stored, and the page must show no
// console error, page error or failed request (a missing CORS header is one).
//   node logserver-records.mjs SITE_DIR TESSARY_LOGSERVER   (NODE_PATH holds playwright-core)
import { createRequire } from 'node:module';
import { execFileSync, spawn } from 'node:child_process';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const [site, logserver] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tessary-web-records-'));
const db = path.join(work, 'records.sqlite');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.mp3': 'audio/mpeg', '.data': 'application/octet-stream' };
const pages = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  const file = path.join(site, url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname));
  if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => pages.listen(0, '127.0.0.1', ok));
const pageOrigin = `http://127.0.0.1:${pages.address().port}`;

const server = spawn(logserver, ['--listen', '127.0.0.1:0', '--db', db], { stdio: ['ignore', 'pipe', 'ignore'] });
const logOrigin = await new Promise((ok, fail) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
    if (m) ok(m[1]);
  });
  server.on('exit', () => fail(new Error('tessary-logserver exited')));
  setTimeout(() => fail(new Error('tessary-logserver did not start')), 10000);
});
const stored = () => execFileSync(logserver, ['list', '--db', db]).toString().split('\n').filter(Boolean);

const faults = [];
const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const browser = await chromium.launch({
  executablePath: chromiumPath, headless: true, args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
let status = 0;
try {
  const page = await browser.newPage({ viewport: { width: 450, height: 800 } });
  page.on('console', (m) => { if (m.type() === 'error') faults.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => faults.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => faults.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => { if (r.status() >= 400) faults.push(`${r.status()} for ${r.url()}`); });
  await page.goto(`${pageOrigin}/?log=${logOrigin}&probe1=&probe2=`);
  // The launch sends the Device and the Game time records.
  const end = Date.now() + 20000;
  while (stored().length < 2 && Date.now() < end) await new Promise((ok) => setTimeout(ok, 100));
  await new Promise((ok) => setTimeout(ok, 500));  // any console error of the answers
  const records = stored();
  if (!records.some((r) => r.startsWith('/Device.php?')) || !records.some((r) => r.startsWith('/GameTimeLog.php?')))
    throw new Error(`the store holds ${JSON.stringify(records)}, not the launch records`);
  console.log(`web records: ${records.length} stored by tessary-logserver at ${logOrigin} from a page at ${pageOrigin}`);
} catch (e) {
  console.log(`FAIL ${e.message}`);
  status = 1;
} finally {
  await browser.close();
  server.kill('SIGTERM');
  pages.close();
  fs.rmSync(work, { recursive: true, force: true });
}
for (const f of faults) console.log(`FAIL ${f}`);
process.exit(status || faults.length ? 1 : 0);
