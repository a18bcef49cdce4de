// The web build as a player meets it, in Debian's headless Chromium on a phone-sized page
// (390 x 844 CSS pixels), served by its ad server with the ads on.

import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { binDir, consoleLine, difference, launchBrowser, levelFrames, openGame, pixels, share,
         startAdServer, tap, tilt } from './support.mjs';

let server, browser;
const games = [];

before(async () => {
  server = await startAdServer();
  browser = await launchBrowser();
});

// A page left open would go on drawing, and take the machine from the next test.
afterEach(async () => {
  for (const game of games.splice(0)) await game.context.close();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// Opens the game; every game a test opens must leave the console without an error.
async function play(query = '', options = {}) {
  const game = await openGame(browser, server.url + '/play/' + query, options);
  games.push(game);
  await consoleLine(game, /INFO  web: WebGL2 on /);
  return game;
}
function assertNoConsoleError(game) {
  assert.deepEqual(game.errors, [], 'the page wrote errors to its console');
}

// The game's layout at 390 x 844: its 540 x 960 screens scaled by 390 / 540.
const unit = 390 / 540;
const playButton = { x: 195, y: 436 };
const phoneButton = { x: 390 - 62 * unit, y: 48 * unit };

test('the main menu is drawn: coin bar, title and Play button where they belong', async () => {
  const game = await play('', { scale: 2 });
  await consoleLine(game, /auxConBanner sceneName Splash|aaa PubliController-290: Cargando Banner/);
  await game.page.waitForTimeout(2500);
  const shot = await pixels(game);
  const regions = [
    { what: 'the green coin bar', rect: { x: 20, y: 25, w: 25, h: 30 }, rgb: [160, 232, 42] },
    { what: 'the orange free-coin button', rect: { x: 235, y: 25, w: 25, h: 25 }, rgb: [245, 160, 35] },
    { what: 'the orange Play button', rect: { x: 85, y: 405, w: 25, h: 15 }, rgb: [245, 160, 35] },
    { what: 'the dark sky below', rect: { x: 20, y: 640, w: 350, h: 80 }, rgb: [15, 20, 40] },
    { what: "the AdMob SDK's test banner", rect: { x: 85, y: 815, w: 30, h: 25 }, rgb: [248, 250, 245] },
  ];
  for (const r of regions) {
    const found = share(shot, r.rect, r.rgb, 2, 60);
    assert.ok(found > 0.8, `${r.what} is not drawn (${found})`);
  }
  // The title's yellow letters over the sky.
  assert.ok(share(shot, { x: 30, y: 165, w: 330, h: 40 }, [255, 214, 80], 2, 80) > 0.1);
  assertNoConsoleError(game);
});

test('the autopilot wins levels 1 to 3 in the frames it wins them in natively', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'maze-native-'));
  let native;
  try {
    native = execFileSync(join(binDir, 'maze3d'),
                          ['--headless', '--autoplay', '1-3', '--data-dir', folder],
                          { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  const expected = levelFrames(native.split('\n'));
  assert.equal(expected.length, 3, native);
  const game = await play('?autoplay=1-3');
  await consoleLine(game, /won \d+ of 3 levels/, 120000);
  assert.deepEqual(levelFrames(game.lines), expected);
  assert.ok(game.lines.includes('won 3 of 3 levels'));
  assertNoConsoleError(game);
});

test('a touch on Play opens the level menu', async () => {
  const game = await play();
  await game.page.waitForTimeout(1500);
  assert.ok(!game.lines.some((l) => /sceneName Levels/.test(l)));
  await tap(game, playButton.x, playButton.y);
  await consoleLine(game, /sceneName Levels/, 10000);
  assertNoConsoleError(game);
});

test('tilting the phone rolls the ball (the view follows it)', async () => {
  const game = await play('?level=1&ad-server=off', { motion: true });
  await game.page.waitForTimeout(2500);  // the camera settles behind the ball
  await tap(game, phoneButton.x, phoneButton.y);  // tilt mode
  await game.page.waitForTimeout(1000);  // lying flat
  const still = await pixels(game);
  await game.page.waitForTimeout(1000);
  const stillLater = await pixels(game);
  await tilt(game, { x: -4, y: -4, z: 8 });  // the right and the top edges down
  await game.page.waitForTimeout(1500);
  const rolled = await pixels(game);
  const resting = difference(still, stillLater), moving = difference(stillLater, rolled);
  assert.ok(moving > 4 * resting + 2, `view moved ${moving} with the tilt, ${resting} without`);
  assertNoConsoleError(game);
});

test('the consent popup opens for a browser in German', async () => {
  const game = await play('', { locale: 'de-DE' });
  await consoleLine(game, /YOQUESE: EU/, 15000);
  assert.ok(game.lines.some((l) => /aaa: DE - de/.test(l)), 'the game did not read de_DE');
  const english = await play('', { locale: 'en-US' });
  await consoleLine(english, /YOQUESE: Aceptado/, 15000);
  await english.page.waitForTimeout(500);
  assert.ok(!english.lines.some((l) => /YOQUESE: EU/.test(l)));
  assertNoConsoleError(game);
  assertNoConsoleError(english);
});

test('a house interstitial is an iframe over the game and the server counts its impression',
     async () => {
  const before = server.report();
  // No fill from the SDKs: the waterfall comes to the house network.
  const game = await play('?sdk-fill=admob=0,unity=0');
  await game.page.waitForTimeout(1500);
  await tap(game, playButton.x, playButton.y);  // the level menu has an interstitial
  // The banner is a page too, along the bottom; the interstitial covers all but the top strip.
  const frame = await game.page.waitForFunction(() => [...document.querySelectorAll('iframe.page')]
      .find((f) => f.style.display !== 'none' && f.getBoundingClientRect().height > 700),
      null, { timeout: 15000 });
  const box = await frame.evaluate((f) => {
    const r = f.getBoundingClientRect();
    return { y: r.y, width: r.width, height: r.height, src: f.src };
  });
  assert.ok(box.width >= 389, 'the page does not cover the game');
  assert.equal(box.y, Math.floor(844 / 16), 'the page leaves the close button its strip');
  assert.match(box.src, /\/publi\/.*enviar_eventos=true/);
  await consoleLine(game, /InNuestraController-387: CallOnLoaded/, 15000);
  await consoleLine(game, /InNuestraController-373: CallFromJS\[ua=Mozilla/, 15000);
  // The page reports its impression to the server, which counts it under the placement.
  const interstitials = (report) => [...report.matchAll(/Interstitial\S*\s+(\d+)\s+\d+$/gm)]
      .reduce((sum, m) => sum + Number(m[1]), 0);
  let after = before;
  for (let i = 0; i < 50 && interstitials(after) === interstitials(before); ++i) {
    await game.page.waitForTimeout(200);
    after = server.report();
  }
  assert.equal(interstitials(after), interstitials(before) + 1, after);
  assertNoConsoleError(game);
});

test('progress survives a reload', async () => {
  const game = await play('?autoplay=1-1');
  await consoleLine(game, /won 1 of 1 levels/, 60000);
  await game.page.waitForTimeout(500);  // IndexedDB is written in the frame of the save
  game.lines.length = 0;
  await game.page.goto(server.url + '/play/');
  await consoleLine(game, /INFO  Cargando|aaa PubliController-110: Start/);
  const settings = await game.page.evaluate(
      () => new TextDecoder().decode(Module.FS.readFile('/data/maze3d/settings.txt')));
  assert.match(settings, /^LevelPassed\s*[=:]?\s*1\b/m);
  assertNoConsoleError(game);
});
