// Runs one browser test by name: node run.mjs NAME. Exit 0 when it passes, 1 when it fails,
// 77 when it cannot run here (CTest's skip code), e.g. the web build is absent.
//
// Settings (the CTest registration passes them):
//   VANTORELLE_BUILD_DIR   this build (the game server, the desktop host, res/)
//   VANTORELLE_WEB_SITE    the web build's site folder (index.html and its files)
//   VANTORELLE_CHROMIUM    the browser (default: chromium on PATH)
//   VANTORELLE_WEB_SHOTS   where screenshots are kept for people to look at (default: none)

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launchBrowser } from './harness/browser.mjs';
import { Skip } from './harness/skip.mjs';
import { tests as gameTests } from './tests/game.mjs';
import { tests as harnessTests } from './tests/harness.mjs';

const SKIP_CODE = 77;
const all = { ...harnessTests, ...gameTests };

async function main() {
    const name = process.argv[2];
    if (name === '--list') {
        console.log(Object.keys(all).join('\n'));
        return 0;
    }
    const test = all[name];
    if (!test) {
        console.error(`run.mjs: no test '${name}' (--list names them)`);
        return 1;
    }
    const scratch = mkdtempSync(join(tmpdir(), 'vantorelle-web-'));
    let browser = null;
    const env = {
        name,
        scratch,
        build: process.env.VANTORELLE_BUILD_DIR || '',
        site: process.env.VANTORELLE_WEB_SITE || '',
        shots: process.env.VANTORELLE_WEB_SHOTS ? join(process.env.VANTORELLE_WEB_SHOTS, name) : join(scratch, 'shots'),
        async browser() {
            browser = browser || (await launchBrowser());
            return browser;
        },
    };
    try {
        await test(env);
        console.log(`${name}: passed`);
        return 0;
    } catch (error) {
        if (error instanceof Skip) {
            console.log(`${name}: skipped: ${error.message}`);
            return SKIP_CODE;
        }
        console.error(`${name}: FAILED: ${error && error.stack ? error.stack : error}`);
        return 1;
    } finally {
        if (browser) {
            await browser.close();
        }
        rmSync(scratch, { recursive: true, force: true });
    }
}

process.exitCode = await main();
