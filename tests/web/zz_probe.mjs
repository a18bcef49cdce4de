import { launchBrowser, openGame } from './support.mjs';
const b = await launchBrowser([]);
const g = await openGame(b, process.argv[2], { width: 390, height: 844, scale: 2 });
await g.page.waitForFunction(() => window.Module && Module.mazeFirstFrame > 0, null, { timeout: 20000 });
console.log(await g.page.evaluate(() => performance.getEntriesByType('resource').map(e => `${e.name.split('/').pop()} ${e.startTime.toFixed(0)}-${e.responseEnd.toFixed(0)}`).join('\n') + `\nmain ${Module.mazeMainAt.toFixed(0)} started ${Module.mazeStartedAt.toFixed(0)} first ${Module.mazeFirstFrame.toFixed(0)}`));
await b.close();
