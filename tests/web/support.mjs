// What the web build's browser tests and benchmarks share: the game's ad server serving the
// build (maze-adserver --web, on a free loopback port, over a scratch database), Debian's
// headless Chromium driven by playwright-core, the game's log as the page writes it to the
// console, touches and motion readings through the DevTools protocol, and screenshots read
// back as pixels.
//
// Where things are comes from the environment, as CTest sets it: MAZE_WEB_BUILD (the web
// build's web/ folder), MAZE_BIN_DIR (the native binaries: maze-adserver, maze3d).

import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

export const webBuild = process.env.MAZE_WEB_BUILD;
export const binDir = process.env.MAZE_BIN_DIR;

// Chromium as these tests run it: headless, on SwiftShader (the WebGL2 of a machine without a
// GPU, allowed by name: Chromium no longer falls back on it by itself), nothing fetched in the
// background, its sandbox off only under root. With MAZE_BROWSER_CORES ("0,1") the browser and
// all its processes run on those cores alone, as on a phone of that many; the ad server is not
// the phone and stays where it is.
function browserCommand() {
  const cores = process.env.MAZE_BROWSER_CORES;
  if (!cores) return '/usr/bin/chromium';
  const folder = mkdtempSync(join(tmpdir(), 'maze-chromium-'));
  const wrapper = join(folder, 'chromium');
  writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${cores} /usr/bin/chromium "$@"\n`);
  chmodSync(wrapper, 0o755);
  return wrapper;
}

export async function launchBrowser(extraArgs = []) {
  const args = ['--enable-unsafe-swiftshader', '--disable-quic',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: browserCommand(), headless: true, args });
}

// maze-adserver serving the web build, over a database of its own. stop() ends it.
export async function startAdServer() {
  const folder = mkdtempSync(join(tmpdir(), 'maze-web-'));
  const db = join(folder, 'ads.db');
  const child = spawn(join(binDir, 'maze-adserver'), ['--db', db, '--web', webBuild],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  const log = [];
  createInterface({ input: child.stderr }).on('line', (line) => log.push(line));
  const url = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error('maze-adserver did not start')), 10000);
    lines.on('line', (line) => {
      const m = /listening on (\S+)/.exec(line);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', (code) => reject(new Error('maze-adserver exited with ' + code)));
  });
  return {
    url,
    log,
    // The server's report of what pages it counted.
    report: () => execFileSync(join(binDir, 'maze-adserver'), ['--db', db, '--report'],
                               { encoding: 'utf8' }),
    stop: async () => {
      child.kill('SIGTERM');
      await new Promise((resolve) => child.once('exit', resolve));
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// A phone-sized page of the game. Every console line is kept in `lines`; the messages of level
// "error" and the page's uncaught exceptions in `errors`.
// `motion`: the page has a phone's motion sensor from the start (lying flat; tilt() turns it).
export async function openGame(browser, url, { width = 390, height = 844, scale = 1,
                                               locale = 'en-US', context: existing,
                                               motion = false } = {}) {
  const context = existing || await browser.newContext({
    viewport: { width, height }, deviceScaleFactor: scale, hasTouch: true, isMobile: false, locale,
  });
  const page = await context.newPage();
  const game = { context, page, lines: [], errors: [], waiters: [] };
  page.on('console', (message) => {
    const text = message.text();
    game.lines.push(text);
    if (message.type() === 'error') game.errors.push(text);
    game.waiters = game.waiters.filter((w) => !(w.test(text) && (w.resolve(text), true)));
  });
  page.on('pageerror', (error) => game.errors.push('uncaught: ' + error.message));
  game.cdp = await context.newCDPSession(page);
  if (motion) await tilt(game, { x: 0, y: 0, z: 9.81 });
  await page.goto(url);
  return game;
}

// The first console line (already written or still to come) that matches `pattern`.
export function consoleLine(game, pattern, timeoutMs = 30000) {
  const seen = game.lines.find((l) => pattern.test(l));
  if (seen) return Promise.resolve(seen);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no console line matches ' + pattern +
                                                    ' within ' + timeoutMs + ' ms')), timeoutMs);
    game.waiters.push({ test: (t) => pattern.test(t),
                        resolve: (t) => { clearTimeout(timer); resolve(t); } });
  });
}

// A finger's tap at (x, y), in CSS pixels of the page.
export async function tap(game, x, y) {
  await game.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await game.page.waitForTimeout(60);
  await game.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The phone's motion sensor reads `xyz` (m/s², the browser's device axes) from now on. A page
// hears it (devicemotion) only when its three sensors were there when it started listening.
export async function tilt(game, xyz) {
  const types = ['gyroscope', 'linear-acceleration', 'accelerometer'];
  if (!game.sensors)
    for (const type of types)
      await game.cdp.send('Emulation.setSensorOverrideEnabled', { enabled: true, type });
  game.sensors = true;
  for (const type of types) {
    const reading = type === 'accelerometer' ? xyz : { x: 0, y: 0, z: 0 };
    await game.cdp.send('Emulation.setSensorOverrideReadings', { type, reading: { xyz: reading } });
  }
}

// The page as pixels: { width, height, data } (RGBA rows, top first).
export async function pixels(game) {
  return PNG.sync.read(await game.page.screenshot());
}

// How many pixels of the rectangle (CSS pixels of a page drawn at `scale`) are near `rgb`.
export function share(image, { x, y, w, h }, rgb, scale = 1, tolerance = 40) {
  let near = 0, all = 0;
  for (let py = Math.round(y * scale); py < Math.round((y + h) * scale); ++py) {
    for (let px = Math.round(x * scale); px < Math.round((x + w) * scale); ++px) {
      const i = (py * image.width + px) * 4;
      const d = Math.abs(image.data[i] - rgb[0]) + Math.abs(image.data[i + 1] - rgb[1]) +
                Math.abs(image.data[i + 2] - rgb[2]);
      if (d <= tolerance) ++near;
      ++all;
    }
  }
  return all ? near / all : 0;
}

// The mean difference of two images of one size, 0 (the same) to 255 a channel.
export function difference(a, b) {
  let sum = 0;
  for (let i = 0; i < a.data.length; i += 4)
    sum += Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) +
           Math.abs(a.data[i + 2] - b.data[i + 2]);
  return sum / (a.data.length / 4) / 3;
}

// "level N won in S s (F frames)" lines as [N, F] pairs.
export function levelFrames(lines) {
  return lines.map((l) => /level (\d+) won in [\d.]+ s \((\d+) frames\)/.exec(l))
              .filter(Boolean).map((m) => [Number(m[1]), Number(m[2])]);
}
