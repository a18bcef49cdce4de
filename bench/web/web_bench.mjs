// The web build's benchmarks, in Debian's headless Chromium on SwiftShader, the game served by
// maze-adserver with its ads on, as a player gets it on a phone-sized page (390 x 844 CSS
// pixels at a device pixel ratio of 2):
//   - level 105's frame rate: animation frames a second over 10 s, the browser's frame-rate
//     cap lifted (so the figure is what the machine draws, not the display's 60), WebGL on
//     ANGLE's SwiftShader backend (asked for by name: the default one has each frame's pixels
//     cross between processes and draws a third as fast; it also starts 0.5 s slower, which is
//     why the first frame is measured on the default);
//   - the first frame: ms from the page's navigation to the game's first drawn frame, a fresh
//     browser profile each time (nothing cached), median of 10;
//   - the download: maze3d.js, maze3d.wasm and maze3d.data, each gzipped (level 9);
//   - memory: the page's JS heap plus the game's wasm memory, after 10 s of level 105.
// Run by bench/web-report (pinned to two cores there); it prints each figure with its target and
// exits non-zero when one is missed. MAZE_WEB_BUILD and MAZE_BIN_DIR as for the browser tests.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { consoleLine, launchBrowser, openGame, startAdServer, webBuild } from '../../tests/web/support.mjs';

const phone = { width: 390, height: 844, scale: 2 };
const results = [];
function report(what, value, unit, target, ok) {
  results.push(ok);
  console.log(`${what.padEnd(58)} ${String(value).padStart(9)} ${unit.padEnd(6)} target ${target}` +
              (ok ? '' : '   MISSED'));
}

const server = await startAdServer();
try {
  // The download.
  let bytes = 0;
  for (const file of ['maze3d.js', 'maze3d.wasm', 'maze3d.data'])
    bytes += gzipSync(readFileSync(join(webBuild, file)), { level: 9 }).length;
  report('download (js + wasm + data, gzip)', (bytes / 1048576).toFixed(2), 'MB', '<= 2 MB',
         bytes <= 2 * 1048576);

  // The first frame, cold, in a new profile each time.
  const firsts = [];
  for (let i = 0; i < 10; ++i) {
    const browser = await launchBrowser();
    const game = await openGame(browser, server.url + '/play/', phone);
    await game.page.waitForFunction(() => window.Module && Module.mazeFirstFrame > 0, null,
                                    { timeout: 20000 })
        .catch((error) => { throw new Error(error.message + '\n' + game.lines.join('\n')); });
    firsts.push(await game.page.evaluate(() => Module.mazeFirstFrame));
    await browser.close();
  }
  firsts.sort((a, b) => a - b);
  const median = firsts[5];
  report('first frame after navigation (median of 10)', median.toFixed(0), 'ms', '<= 500 ms',
         median <= 500);
  console.log(`  (fastest ${firsts[0].toFixed(0)} ms, slowest ${firsts[9].toFixed(0)} ms)`);

  // Level 105: frames a second, then memory.
  const browser = await launchBrowser(['--use-angle=swiftshader', '--disable-frame-rate-limit',
                                       '--disable-gpu-vsync']);
  const game = await openGame(browser, server.url + '/play/?level=105', phone);
  await consoleLine(game, /Cargando nivel 105/, 20000);
  await game.page.waitForTimeout(3000);  // the camera settles, the pages load
  const fps = await game.page.evaluate(() => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const count = () => {
      ++frames;
      if (performance.now() - start < 10000) requestAnimationFrame(count);
      else resolve(frames * 1000 / (performance.now() - start));
    };
    requestAnimationFrame(count);
  }));
  report('level 105 at 390 x 844, device pixel ratio 2', fps.toFixed(1), 'fps', '>= 60 fps',
         fps >= 60);
  const heap = await game.cdp.send('Runtime.getHeapUsage');
  const wasm = await game.page.evaluate(() => Module.HEAP8.buffer.byteLength);
  const memory = (heap.usedSize + wasm) / 1048576;
  report('JS heap + wasm memory after level 105', memory.toFixed(1), 'MB', '<= 64 MB',
         memory <= 64);
  console.log(`  (JS heap ${(heap.usedSize / 1048576).toFixed(1)} MB, wasm memory ` +
              `${(wasm / 1048576).toFixed(1)} MB; renderer: ` +
              `${game.lines.find((l) => /WebGL2 on/.test(l))})`);
  await browser.close();
} finally {
  await server.stop();
}
process.exit(results.every(Boolean) ? 0 : 1);
