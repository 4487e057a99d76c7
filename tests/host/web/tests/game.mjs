// The web build's site played in the browser: the scripts the desktop host proved
// (WebHarness.ScriptsOnTheDesktopHost, in VANTORELLE_WEB_SCRIPTS) played by touches on the page,
// each screenshot set beside the desktop host's frame of the same moment. Skipped while there is
// no web build. The page is served with the game server's actions passed on through its own
// origin (harness/site.mjs), as when the server serves the site.

import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { openPhone, waitFrames, waitReady } from '../harness/browser.mjs';
import { check } from '../harness/check.mjs';
import { GameServer } from '../harness/gameServer.mjs';
import { differingShare } from '../harness/images.mjs';
import { parseScript, playScript } from '../harness/script.mjs';
import { Site } from '../harness/site.mjs';
import { Skip } from '../harness/skip.mjs';

// Of the pixels, at most this share may differ from the desktop host's frame (text is drawn by
// another rasteriser; the level's clock may stand a second apart).
const LIKE_THE_DESKTOP = 0.015;
const FIRST_FRAME_TIMEOUT = 120000;

function requireSite(env) {
    if (!env.site || !existsSync(join(env.site, 'index.html'))) {
        throw new Skip(`no web build (${join(env.site || '<VANTORELLE_WEB_SITE>', 'index.html')} is missing)`);
    }
}

function scriptsDir() {
    const dir = process.env.VANTORELLE_WEB_SCRIPTS;
    if (!dir || !existsSync(join(dir, 'map.txt'))) {
        throw new Error('no scripts: WebHarness.ScriptsOnTheDesktopHost makes them (VANTORELLE_WEB_SCRIPTS)');
    }
    return dir;
}

function gameUrl(site) {
    // The page's game clock advances a frame interval a frame, as the desktop host's scripted
    // runs: the scripts' waits and holds are counted in frames however loaded the machine.
    // The game server is the page's origin (the harness passes its actions on); a page on
    // this machine takes it from ?server=.
    return `${site.url}?clock=frames&server=${encodeURIComponent(site.url)}`;
}

async function openGame(env, { locale = 'en-US', gameServerPort = 0 } = {}) {
    requireSite(env);
    const site = await new Site(env.site, { gameServerPort }).start();
    const phone = await openPhone(await env.browser(), { locale });
    const game = { site, ...phone, env };
    try {
        await phone.page.goto(gameUrl(site));
        await waitReady(phone.page, FIRST_FRAME_TIMEOUT);
        await waitFrames(phone.page, 5);
    } catch (error) {
        await closeGame(game);
        throw explained(error, game);
    }
    return game;
}

async function closeGame(game) {
    await game.context.close();
    await game.site.stop();
}

function explained(error, game) {
    error.message += `\npage said:\n${game.messages.slice(-40).join('\n')}`;
    return error;
}

// Plays a proved script; the screenshots by name. `moves` drops the waits and screenshots after
// its last touch: the page is left right after the last move is made.
async function play(game, name, { moves = false } = {}) {
    const text = readFileSync(join(scriptsDir(), `${name}.txt`), 'utf8');
    let steps = parseScript(text);
    if (moves) {
        const last = steps.findLastIndex((step) => step.kind === 'tap' || step.kind === 'drag');
        // Two frames more: the lifted finger has reached the game (a page left with the finger
        // still down saves a gesture in progress), still long before the save that follows a
        // move.
        steps = [...steps.slice(0, last + 1), { kind: 'frames', count: 2 }];
    }
    return playScript(game.page, steps, { shotsDir: game.env.shots });
}

async function like(game, shot, reference, what) {
    const found = await differingShare(await game.env.browser(), readFileSync(shot),
        readFileSync(join(scriptsDir(), 'desktop', `${reference}.png`)));
    console.log(`${what}: ${(found.share * 100).toFixed(2)}% of the pixels differ`);
    check(found.share <= LIKE_THE_DESKTOP,
        `${what}: ${(found.share * 100).toFixed(2)}% of the pixels differ from the desktop ` +
        `host's frame (${shot} against ${reference}.png)`);
}

// Runs `work` on a fresh game page, closed afterwards; what the page said goes with a failure.
async function withGame(env, work, options) {
    const game = await openGame(env, options);
    try {
        await work(game);
    } catch (error) {
        throw explained(error, game);
    } finally {
        await closeGame(game);
    }
}

// The game in a new tab of the same browser profile, in place of the old one.
async function reopen(game) {
    game.page = await game.context.newPage();
    game.page.on('console', (message) => game.messages.push(`${message.type()}: ${message.text()}`));
    game.page.on('pageerror', (error) => game.messages.push(`pageerror: ${error.message}`));
    await game.page.goto(gameUrl(game.site));
    await waitReady(game.page, FIRST_FRAME_TIMEOUT);
    await waitFrames(game.page, 5);
}

async function reload(game) {
    await game.page.reload();
    await waitReady(game.page, FIRST_FRAME_TIMEOUT);
    await waitFrames(game.page, 5);
}

export const tests = {
    'WebGame.MapDraws': (env) => withGame(env, async (game) => {
        const shots = await play(game, 'map');
        await like(game, shots.map, 'map', 'the level map');
    }),

    'WebGame.CourseLevelOnePlayedToTheEnd': (env) => withGame(env, async (game) => {
        const shots = await play(game, 'course');
        // The course bar's height and place follow its text's line heights.
        await like(game, shots['course-start'], 'course-start', 'level 1 opened with its course bar');
        await like(game, shots['course-end'], 'course-end', 'the end of the course');
        // The sound's Web Audio context, resumed by the page's first touches, plays. (Headless
        // chromium lets it run before any touch too, so when it started is not seen here.)
        const audio = await game.page.evaluate(() => {
            const sdl = window.Module && window.Module.SDL2;
            return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
        });
        check(audio === 'running', `the page's sound is ${audio} after the course's touches`);
    }),

    // Chromium reports each WebGL error on the console (the first few dozen); a frame that
    // raises one (a call WebGL refuses, as a waiting fence) shows there within a second of play.
    'WebGame.FramesRaiseNoGlError': (env) => withGame(env, async (game) => {
        await play(game, 'map');
        await waitFrames(game.page, 60);
        const errors = game.messages.filter((m) => /WebGL|GL_INVALID|GL ERROR/i.test(m));
        check(errors.length === 0, `the page's frames raise GL errors:\n${errors.slice(0, 5).join('\n')}`);
    }),

    'WebGame.LevelSolvedByTouches': (env) => withGame(env, async (game) => {
        const shots = await play(game, 'solve');
        await like(game, shots.solved, 'solved', 'level 2 solved');
    }),

    'WebGame.PinchZooms': (env) => withGame(env, async (game) => {
        const shots = await play(game, 'pinch');
        const zoomed = await differingShare(await env.browser(), readFileSync(shots['before-pinch']),
            readFileSync(shots.pinched));
        check(zoomed.share > 0.05, 'the pinch did not zoom the board');
        await like(game, shots.pinched, 'pinched', 'the zoomed board');
    }),

    'WebGame.ReloadResumesTheLevelWithItsMoves': (env) => withGame(env, async (game) => {
        const before = await play(game, 'resume-1');
        await like(game, before['in-progress'], 'in-progress', 'level 2 in progress');
        await reload(game);
        const after = await play(game, 'resume-2');
        await like(game, after.resumed, 'resumed', 'level 2 reopened after the reload');
    }),

    // The quit sequence's save of a page reloaded right after its last move outlives the page.
    'WebGame.ReloadRightAfterAMoveKeepsIt': (env) => withGame(env, async (game) => {
        await play(game, 'resume-1', { moves: true });
        await reload(game);
        const after = await play(game, 'resume-2');
        await like(game, after.resumed, 'resumed', 'level 2 reopened after the reload');
    }),

    // A closed tab's quit sequence saves the moves made just before; they outlive the tab.
    'WebGame.ClosedTabKeepsTheMovesMadeRightBefore': (env) => withGame(env, async (game) => {
        await play(game, 'resume-1', { moves: true });
        await game.page.close();
        await reopen(game);
        const after = await play(game, 'resume-2');
        await like(game, after.resumed, 'resumed', 'level 2 reopened after the tab was closed');
    }),

    // A tab killed without a word (the browser or the phone stopping it) keeps what was saved
    // two seconds after the last move.
    'WebGame.KilledTabKeepsTheMovesOfTwoSecondsBefore': (env) => withGame(env, async (game) => {
        await play(game, 'resume-1', { moves: true });
        await waitFrames(game.page, 2 * 60);
        const crashed = game.page.waitForEvent('crash', { timeout: 30000 });
        const cdp = await game.page.context().newCDPSession(game.page);
        cdp.send('Page.crash').catch(() => {});  // never answered: the page is gone
        await crashed;
        await reopen(game);
        const after = await play(game, 'resume-2');
        await like(game, after.resumed, 'resumed', 'level 2 reopened after the killed tab');
    }),

    'WebGame.OfflineReloadStillPlays': (env) => withGame(env, async (game) => {
        await game.page.waitForFunction(
            () => navigator.serviceWorker && navigator.serviceWorker.controller, null,
            { timeout: FIRST_FRAME_TIMEOUT });
        await game.site.stop();
        await reload(game);
        const shots = await play(game, 'course');
        await like(game, shots['course-end'], 'course-end', 'the course played offline');
    }),

    'WebGame.SyncsWithTheServer': async (env) => {
        requireSite(env);
        const server = await new GameServer(join(env.build, 'server', 'vantorelle-server'),
            env.scratch).start();
        try {
            await withGame(env, async (game) => {
                await play(game, 'course');
                // The passed level goes to the server; give the page time to send it.
                const deadline = Date.now() + 60000;
                while (!game.site.actions.some((a) => a.status === 200) && Date.now() < deadline) {
                    await waitFrames(game.page, 30);
                }
                const answered = game.site.actions.filter((a) => a.status === 200);
                check(answered.length > 0,
                    `no action answered by the game server: ${JSON.stringify(game.site.actions)}`);
            }, { gameServerPort: server.port });
        } finally {
            await server.stop();
        }
    },

    // The course's words in Chinese, laid out as on the desktop: seen at a sixteenth of the
    // size, where how each glyph's edges were rasterised no longer shows but the text's lines
    // do, the page is the desktop's Chinese frame and clearly not its English one.
    'WebGame.ChineseShownRight': (env) => withGame(env, async (game) => {
        const shots = await play(game, 'course-zh');
        const shot = readFileSync(shots['course-zh']);
        const reference = (name) => readFileSync(join(scriptsDir(), 'desktop', `${name}.png`));
        const browser = await env.browser();
        const chinese = await differingShare(browser, shot, reference('course-zh'), 48, 1 / 16);
        const english = await differingShare(browser, shot, reference('course-start'), 48, 1 / 16);
        check(chinese.share <= 0.005,
            `${(chinese.share * 100).toFixed(2)}% of the course in Chinese differs from the ` +
            `desktop host's (${shots['course-zh']})`);
        check(english.share >= 0.01, 'the Chinese course looks like the English one');
        // Close up too: the course bar as tall, and its lines as far apart, as on the desktop.
        await like(game, shots['course-zh'], 'course-zh', 'level 1 opened in Chinese');
    }, { locale: 'zh-CN' }),
};
