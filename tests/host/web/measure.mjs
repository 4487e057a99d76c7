// The web host's figures beside the desktop host's, measured in one run (by hand, not a test):
//   node tests/host/web/measure.mjs [RUNS]
// with VANTORELLE_WEB_MODULES, VANTORELLE_BUILD_DIR and VANTORELLE_WEB_SITE set as for the
// tests. Prints medians of RUNS (default 5):
//   size     the page's files (wasm, js, data, the rest), raw and gzip -9; the desktop host's
//            program, game library and res/ the same way
//   start    page load to the first map frame (window.vantorelle.ready) in headless chromium;
//            the desktop host's process start to its first scene drawn (--print-startup)
//   drag     frames a second while a finger drags the map (the page: as drawn in the browser,
//            vsync-bound; the desktop: offscreen, as fast as it draws)
//   memory   the page's JS heap and WebAssembly memory; the desktop host's peak resident set

import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launchBrowser, openPhone, TouchScreen, waitFrames, waitReady } from './harness/browser.mjs';
import { Site } from './harness/site.mjs';

const runs = Number(process.argv[2] || 5);
const build = process.env.VANTORELLE_BUILD_DIR;
const siteDir = process.env.VANTORELLE_WEB_SITE;
const desktop = join(build, 'host', 'desktop', 'vantorelle');

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;

function files(path) {
    const info = statSync(path);
    if (info.isFile()) {
        return [path];
    }
    return readdirSync(path).flatMap((name) => files(join(path, name)));
}
function sizes(paths, kindOf) {
    const out = {};
    for (const file of paths) {
        const kind = kindOf(file);
        const data = readFileSync(file);
        out[kind] = out[kind] || { raw: 0, gzip: 0 };
        out[kind].raw += data.length;
        out[kind].gzip += gzipSync(data, { level: 9 }).length;
    }
    return out;
}

// The map dragged up and down by a finger for `moves` frames' worth of moves.
const dragPoints = (moves) => {
    const points = [];
    for (let i = 0; i <= moves; ++i) {
        const phase = (i % 40) / 40;
        points.push({ x: 384, y: 400 + 600 * (phase < 0.5 ? phase * 2 : 2 - phase * 2) });
    }
    return points;
};

async function measureWeb() {
    const site = await new Site(siteDir).start();
    const browser = await launchBrowser();
    const starts = [];
    const drags = [];
    let memory = null;
    try {
        for (let r = 0; r < runs; ++r) {
            const phone = await openPhone(browser);
            const page = phone.page;
            await page.addInitScript(() => {
                window.vantorelle = {
                    onReady() {
                        this.readyAt = performance.now();
                    },
                };
            });
            await page.goto(`${site.url}?server=${encodeURIComponent(site.url)}`);
            await waitReady(page);
            // The page's own report when it keeps the hook, else the frame the wait saw it in.
            starts.push(await page.evaluate(() => window.vantorelle.readyAt ?? performance.now()));
            await waitFrames(page, 30);
            const touch = await TouchScreen.on(page);
            const points = dragPoints(240);
            await touch.down(1, points[0]);
            const before = await page.evaluate(() => [window.vantorelle.frames, performance.now()]);
            for (const p of points.slice(1)) {
                await touch.move(1, p);
            }
            const after = await page.evaluate(() => [window.vantorelle.frames, performance.now()]);
            await touch.up(1);
            drags.push(((after[0] - before[0]) * 1000) / (after[1] - before[1]));
            if (r === 0) {
                const cdp = await page.context().newCDPSession(page);
                await cdp.send('Performance.enable');
                const { metrics } = await cdp.send('Performance.getMetrics');
                const heap = metrics.find((m) => m.name === 'JSHeapUsedSize').value;
                const wasm = await page.evaluate(() => (window.Module && window.Module.HEAPU8
                    ? window.Module.HEAPU8.buffer.byteLength : 0));
                memory = { heap, wasm };
            }
            await phone.context.close();
        }
    } finally {
        await browser.close();
        await site.stop();
    }
    return { start: median(starts), drag: median(drags), memory };
}

function measureDesktop() {
    const scratch = mkdtempSync(join(tmpdir(), 'vantorelle-measure-'));
    try {
        const run = (script, extra = []) => {
            writeFileSync(join(scratch, 'script.txt'), script);
            const started = process.hrtime.bigint();
            const result = spawnSync('/usr/bin/time', ['-f', 'maxrss %M', desktop, '--offscreen',
                '--frame', '768x1366', '--data', join(scratch, 'data'), '--server',
                'http://127.0.0.1:9/', '--script', join(scratch, 'script.txt'), '--shots',
                scratch, ...extra], { encoding: 'utf8', env: { ...process.env, VANTORELLE_AUDIO: 'none' } });
            const seconds = Number(process.hrtime.bigint() - started) / 1e9;
            const rss = Number((/maxrss (\d+)/.exec(result.stderr) || [0, 0])[1]) * 1024;
            const startup = Number((/first scene drawn (\d+) ms after process start/.exec(result.stdout) || [0, 0])[1]);
            return { seconds, rss, startup };
        };
        const moves = dragPoints(600);
        const drag = `wait 1.5\ndrag ${moves.map((p) => `${p.x} ${p.y}`).join(' ')}\n`;
        const starts = [];
        const fps = [];
        const rss = [];
        for (let r = 0; r < runs; ++r) {
            const idle = run('wait 1.5\n', ['--print-startup']);
            const dragged = run(drag);
            starts.push(idle.startup);
            // Each 24-point stretch is at least two frames: count them as the player does.
            const frames = moves.slice(1).reduce((n, p, i) =>
                n + Math.max(2, Math.ceil(Math.hypot(p.x - moves[i].x, p.y - moves[i].y) / 24)), 1);
            fps.push(frames / Math.max(1e-3, dragged.seconds - idle.seconds));
            rss.push(dragged.rss);
        }
        return { start: median(starts), drag: median(fps), rss: median(rss) };
    } finally {
        rmSync(scratch, { recursive: true, force: true });
    }
}

const page = sizes(files(siteDir), (f) => (f.endsWith('.wasm') ? 'wasm' : f.endsWith('.js') ? 'js'
    : f.endsWith('.data') ? 'data' : 'other'));
const desk = sizes([desktop, join(build, 'game', 'vantorelle', 'libvantorelle.so'),
    ...files(join(build, 'res'))], (f) => (f.includes(`${join(build, 'res')}/`) ? 'res' : 'program'));
const web = await measureWeb();
const local = measureDesktop();
const line = (what, a, b) => console.log(`${what.padEnd(34)} ${String(a).padEnd(26)} ${b}`);
console.log(`medians of ${runs} runs; chromium ${execFileSync(process.env.VANTORELLE_CHROMIUM || 'chromium', ['--version'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim()}`);
line('', 'web page', 'desktop host');
for (const kind of ['wasm', 'js', 'data', 'other']) {
    line(`size ${kind} (raw / gzip)`, `${kb(page[kind]?.raw || 0)} / ${kb(page[kind]?.gzip || 0)}`, '');
}
line('size all (raw / gzip)',
    `${kb(Object.values(page).reduce((n, s) => n + s.raw, 0))} / ${kb(Object.values(page).reduce((n, s) => n + s.gzip, 0))}`,
    `${kb(desk.program.raw + desk.res.raw)} / ${kb(desk.program.gzip + desk.res.gzip)} (program ${kb(desk.program.raw)}, res ${kb(desk.res.raw)})`);
line('start to the first map frame', `${web.start.toFixed(0)} ms (from navigation)`, `${local.start.toFixed(0)} ms (from process start)`);
line('frames a second dragging the map', `${web.drag.toFixed(1)}`, `${local.drag.toFixed(1)} (offscreen, unthrottled)`);
line('memory', `JS heap ${kb(web.memory.heap)} + wasm ${kb(web.memory.wasm)}`, `peak RSS ${kb(local.rss)}`);
