// The harness itself, on the fixture page (fixture/): the browser starts with WebGL through
// SwiftShader, touches land at the design points they were given, a reload keeps the profile's
// IndexedDB, a service worker's files load with the site gone, and the page reaches the real game
// server through its own origin.

import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { canvasPng, frames, openPhone, PHONE, waitFrames, waitReady } from '../harness/browser.mjs';
import { check, near } from '../harness/check.mjs';
import { designSize, toDesign, toViewport } from '../harness/design.mjs';
import { GameServer } from '../harness/gameServer.mjs';
import { colours } from '../harness/images.mjs';
import { parseScript, playScript } from '../harness/script.mjs';
import { Site } from '../harness/site.mjs';

const FIXTURE = fileURLToPath(new URL('../fixture/', import.meta.url));

async function withFixture(env, work, { gameServerPort = 0 } = {}) {
    const site = await new Site(FIXTURE, { gameServerPort }).start();
    let phone = null;
    try {
        phone = await openPhone(await env.browser());
        await phone.page.goto(site.url);
        await waitReady(phone.page, 30000);
        await work({ site, ...phone });
    } catch (error) {
        if (phone) {
            error.message += `\npage said:\n${phone.messages.join('\n')}`;
        }
        throw error;
    } finally {
        if (phone) {
            await phone.context.close();
        }
        await site.stop();
    }
}

function touchesOf(page) {
    return page.evaluate(() => window.fixture.touches);
}

export const tests = {
    'WebHarness.DesignPoints': async () => {
        const frames = [
            // frame, design size
            [768, 1366, 768, 1366],
            [1080, 1920, 768.375, 1366],
            [1080, 2160, 831.5, 1663],
            [1080, 1440, 1024.5, 1366],
            [1440, 1080, 1920 * (1366 / 1080) * 0.75, 1366],
        ];
        for (const [w, h, dw, dh] of frames) {
            const size = designSize(w, h);
            near(size.width, dw, 1e-9, `design width of ${w}x${h}`);
            near(size.height, dh, 0, `design height of ${w}x${h}`);
        }
        // Origin at the bottom-left of the canvas, wherever the canvas stands.
        const rect = { left: 10, top: 20, width: 360, height: 640 };
        const corner = toViewport({ x: 0, y: 0 }, rect, 1080, 1920);
        near(corner.x, 10, 1e-9, 'x of the design origin');
        near(corner.y, 660, 1e-9, 'y of the design origin');
        const top = toViewport({ x: 768.375, y: 1366 }, rect, 1080, 1920);
        near(top.x, 370, 1e-9, 'x of the top-right corner');
        near(top.y, 20, 1e-9, 'y of the top-right corner');
        const back = toDesign(toViewport({ x: 123.5, y: 987.25 }, rect, 1080, 2160), rect, 1080, 2160);
        near(back.x, 123.5, 1e-9, 'x there and back');
        near(back.y, 987.25, 1e-9, 'y there and back');
    },

    'WebHarness.FixtureDrawsWithWebGL': async (env) => {
        await withFixture(env, async ({ page }) => {
            const renderer = await page.evaluate(() => window.fixture.renderer);
            check(/SwiftShader/i.test(renderer), `WebGL does not run on SwiftShader: '${renderer}'`);
            const buffer = await page.$eval('#canvas', (c) => [c.width, c.height]);
            check(buffer[0] === PHONE.width * PHONE.deviceScaleFactor &&
                buffer[1] === PHONE.height * PHONE.deviceScaleFactor,
            `the canvas is ${buffer.join('x')} device pixels`);
            const before = await frames(page);
            await waitFrames(page, 10);
            check((await frames(page)) >= before + 10, 'the page stopped drawing');
            const png = await canvasPng(page);
            const seen = await colours(await env.browser(), png);
            check(seen > 100, `the canvas holds ${seen} colours: not drawn`);
        });
    },

    'WebHarness.FixtureTouchesAtDesignPoints': async (env) => {
        await withFixture(env, async ({ page }) => {
            await playScript(page, parseScript('tap 100 200\ndrag 300 300 500 900\npinch 384 683 2\n'));
            const touches = await touchesOf(page);
            const starts = touches.filter((t) => t.type === 'touchstart');
            check(starts.length >= 3, `wanted three touches begun, found ${starts.length}`);
            // The tap.
            near(starts[0].touches[0].x, 100, 0.5, 'tap x');
            near(starts[0].touches[0].y, 200, 0.5, 'tap y');
            // The drag, one move a frame at most 24 points long, ending where it was told.
            const dragStart = touches.indexOf(starts[1]);
            const dragEnd = touches.findIndex((t, i) => i > dragStart && t.type === 'touchend');
            const moves = touches.slice(dragStart + 1, dragEnd);
            check(moves.length >= 25, `the drag moved ${moves.length} times`);
            const last = moves[moves.length - 1].touches[0];
            near(last.x, 500, 0.5, 'drag end x');
            near(last.y, 900, 0.5, 'drag end y');
            check(new Set(moves.map((m) => m.frame)).size === moves.length,
                'two moves of the drag came in one frame');
            // The pinch: two fingers 200 apart spread to 400 around its centre in ten moves
            // (the browser may deliver a move of both fingers as two events, one finger each).
            const pinch = touches.filter((t) => t.type === 'touchmove' && t.touches.length === 2);
            const spans = pinch.map((t) => Math.abs(t.touches[1].x - t.touches[0].x));
            check(pinch.length >= 10, `the pinch moved ${pinch.length} times with two fingers`);
            check(spans.every((span, i) => i === 0 || span >= spans[i - 1]),
                `the fingers did not only spread: ${spans.join(', ')}`);
            const [a, b] = pinch[pinch.length - 1].touches;
            near(Math.abs(b.x - a.x), 400, 0.5, 'the fingers\' distance');
            near((a.x + b.x) / 2, 384, 0.5, 'the pinch centre x');
            near(a.y, 683, 0.5, 'the pinch centre y');
        });
    },

    'WebHarness.FixtureReloadKeepsIndexedDb': async (env) => {
        await withFixture(env, async ({ page }) => {
            check((await page.evaluate(() => window.fixture.visits)) === 1, 'not a fresh profile');
            await page.reload();
            await waitReady(page, 30000);
            const visits = await page.evaluate(() => window.fixture.visits);
            check(visits === 2, `after a reload the page counted ${visits} visits`);
        });
    },

    'WebHarness.FixtureLoadsOfflineFromItsServiceWorker': async (env) => {
        await withFixture(env, async ({ site, page }) => {
            await page.waitForFunction(() => window.fixture.controlled, null, { timeout: 30000 });
            const url = site.url;
            await site.stop();
            // The site is really gone: a profile without the service worker cannot load it.
            const stranger = await openPhone(await env.browser());
            try {
                let loaded = true;
                await stranger.page.goto(url).catch(() => {
                    loaded = false;
                });
                check(!loaded, 'the stopped site still answered');
            } finally {
                await stranger.context.close();
            }
            await page.reload();
            await waitReady(page, 30000);
            await waitFrames(page, 5);
            check((await page.evaluate(() => window.fixture.visits)) === 2, 'the reload did not run');
        });
    },

    'WebHarness.FixtureReachesTheGameServer': async (env) => {
        const server = await new GameServer(join(env.build, 'server', 'vantorelle-server'),
            env.scratch).start();
        try {
            await withFixture(env, async ({ site, page }) => {
                const status = await page.evaluate(() => window.fixture.callServer('me'));
                check(status >= 200 && status < 500, `the game server answered ${status}`);
                const passed = site.actions.filter((a) => a.action === 'me');
                check(passed.length === 1 && passed[0].status === status,
                    `the site passed on ${JSON.stringify(site.actions)}`);
            }, { gameServerPort: server.port });
        } finally {
            await server.stop();
        }
    },
};
