// The system's chromium, driven by playwright-core: headless, WebGL through SwiftShader, a
// phone-shaped touch screen. No browser is ever downloaded: the executable is the setting
// VANTORELLE_CHROMIUM or the first chromium on PATH.

import { accessSync, constants } from 'node:fs';
import { createRequire } from 'node:module';
import { delimiter, join } from 'node:path';

import { toViewport } from './design.mjs';

// A phone in portrait of 768x1366 device pixels: the game draws its "hd" art at a pixel a point,
// as the desktop host's reference frames of the same size do.
export const PHONE = { width: 384, height: 683, deviceScaleFactor: 2 };

// playwright-core lives outside the source tree, in the folder install.sh filled
// (VANTORELLE_WEB_MODULES, holding node_modules/).
function playwright() {
    const modules = process.env.VANTORELLE_WEB_MODULES;
    if (!modules) {
        throw new Error('VANTORELLE_WEB_MODULES is not set (the folder install.sh filled)');
    }
    return createRequire(join(modules, 'package.json'))('playwright-core');
}

export function findChromium() {
    const chosen = process.env.VANTORELLE_CHROMIUM;
    if (chosen) {
        return chosen;
    }
    for (const dir of (process.env.PATH || '').split(delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            const candidate = join(dir, name);
            try {
                accessSync(candidate, constants.X_OK);
                return candidate;
            } catch {
                // not here
            }
        }
    }
    throw new Error('no chromium on PATH (scripts/setup installs it; or set VANTORELLE_CHROMIUM)');
}

export async function launchBrowser() {
    const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
        // SwiftShader's frames are not held for a display's vertical sync, which on two cores
        // costs a quarter of a script's time. (An unlimited frame rate would cost more: the
        // frames would starve the harness, and screenshots never come.)
        '--disable-gpu-vsync'];
    // Chromium's sandbox refuses to start as root (containers, CI).
    if (process.getuid && process.getuid() === 0) {
        args.push('--no-sandbox');
    }
    return playwright().chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// A fresh profile (context) with a touch screen of `screen`'s shape, in `locale`.
export async function openPhone(browser, { screen = PHONE, locale = 'en-US' } = {}) {
    const context = await browser.newContext({
        viewport: { width: screen.width, height: screen.height },
        deviceScaleFactor: screen.deviceScaleFactor,
        hasTouch: true,
        locale,
        serviceWorkers: 'allow',
    });
    const page = await context.newPage();
    const messages = [];
    page.on('console', (message) => messages.push(`${message.type()}: ${message.text()}`));
    page.on('pageerror', (error) => messages.push(`pageerror: ${error.message}`));
    return { context, page, messages };
}

// Touches at design points on the page's canvas, through the DevTools protocol's touch events
// (as a phone's touch screen sends them), a frame of the page's between each.
export class TouchScreen {
    constructor(page, cdp, { canvas = '#canvas' } = {}) {
        this.page = page;
        this.cdp = cdp;
        this.canvas = canvas;
        this.points = new Map();
    }

    static async on(page, options) {
        const cdp = await page.context().newCDPSession(page);
        return new TouchScreen(page, cdp, options);
    }

    // The canvas's place in the viewport and the shape of its drawing buffer.
    async geometry() {
        return this.page.$eval(this.canvas, (canvas) => {
            const r = canvas.getBoundingClientRect();
            return {
                rect: { left: r.left, top: r.top, width: r.width, height: r.height },
                width: canvas.width,
                height: canvas.height,
            };
        });
    }

    async at(point) {
        const g = await this.geometry();
        return toViewport(point, g.rect, g.width, g.height);
    }

    async send(type) {
        const touchPoints = [...this.points].map(([id, p]) => ({ x: p.x, y: p.y, id }));
        await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    }

    async down(id, point) {
        this.points.set(id, await this.at(point));
        await this.send('touchStart');
    }

    async move(id, point) {
        this.points.set(id, await this.at(point));
        await this.send('touchMove');
    }

    async up(id) {
        this.points.delete(id);
        await this.send('touchEnd');
    }
}

// The frames the page has drawn (window.vantorelle.frames), and waiting for more of them.
export async function frames(page) {
    return page.evaluate(() => (window.vantorelle && window.vantorelle.frames) || 0);
}

// Counted from the page's frame when the wait reaches the page: one round trip, not two.
export async function waitFrames(page, count, timeout = 60000) {
    await page.evaluate(({ n, ms }) => new Promise((resolve, reject) => {
        const target = ((window.vantorelle && window.vantorelle.frames) || 0) + n;
        const timer = setTimeout(() => reject(new Error(`no ${n} frames drawn in ${ms} ms`)), ms);
        const check = () => {
            if (window.vantorelle && window.vantorelle.frames >= target) {
                clearTimeout(timer);
                resolve();
            } else {
                requestAnimationFrame(check);
            }
        };
        check();
    }), { n: count, ms: timeout });
}

export async function waitReady(page, timeout = 120000) {
    await page.waitForFunction(() => window.vantorelle && window.vantorelle.ready, null,
        { timeout });
}

// The canvas as a PNG of its drawing buffer's size (the viewport at the device scale).
export async function canvasPng(page, canvas = '#canvas') {
    return page.locator(canvas).screenshot({ type: 'png', animations: 'allow' });
}
