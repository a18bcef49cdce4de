import { chromium } from 'playwright-core';
for (const flags of [['--enable-unsafe-swiftshader', '--use-angle=swiftshader'], ['--enable-unsafe-swiftshader'], ['--use-gl=angle', '--use-angle=swiftshader-webgl', '--enable-unsafe-swiftshader']]) {
  const b = await chromium.launch({ executablePath: '/usr/bin/chromium', args: [...flags, '--no-sandbox'] });
  const p = await b.newPage();
  await p.goto('about:blank');
  const t = await p.evaluate(() => { const t0 = performance.now(); const c = document.createElement('canvas').getContext('webgl2'); const t1 = performance.now(); const c2 = document.createElement('canvas').getContext('webgl2'); return [t1 - t0, performance.now() - t1, !!c]; });
  console.log(flags.join(' '), t.map(x => typeof x === 'number' ? x.toFixed(0) : x).join(' '));
  await b.close();
}
