// The hosts' input scripts played in the browser: the same steps and design points as the
// desktop and Java hosts take (host/desktop/Script.h), as touches on the canvas and keys, with
// the page's own frames (window.vantorelle.frames) as the clock: a wait of S seconds is S * 60
// frames. A tap is down, a frame, up; a drag moves about 24 points a frame; a pinch spreads two
// fingers 200 points apart by its scale in ten moves, as the other hosts play them.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { canvasPng, TouchScreen, waitFrames } from './browser.mjs';

const FINGER = 1;
const SECOND_FINGER = 2;
const DRAG_STEP = 24;
const PINCH_SPAN = 200;
const PINCH_MOVES = 10;
const FRAMES_PER_SECOND = 60;

const KEYS = {
    back: 'Escape', menu: 'F1', left: 'ArrowLeft', right: 'ArrowRight', up: 'ArrowUp',
    down: 'ArrowDown', space: 'Space', enter: 'Enter', tab: 'Tab', plus: '+', minus: '-',
    shift: 'Shift', ctrl: 'Control', p: 'p', y: 'y', z: 'z',
};

function numbers(words, line, count) {
    const values = words.map(Number);
    if (values.length < count || values.some((v) => !Number.isFinite(v))) {
        throw new Error(`line ${line}: wants ${count} numbers`);
    }
    return values;
}

function points(values) {
    const out = [];
    for (let i = 0; i + 1 < values.length; i += 2) {
        out.push({ x: values[i], y: values[i + 1] });
    }
    return out;
}

function keyName(word, line) {
    const key = KEYS[(word || '').toLowerCase()];
    if (!key) {
        throw new Error(`line ${line}: no key '${word}' in the browser`);
    }
    return key;
}

// The steps of a script text; an Error naming the first bad line.
export function parseScript(text) {
    const steps = [];
    text.split('\n').forEach((raw, index) => {
        const line = index + 1;
        const words = raw.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
        if (!words.length) {
            return;
        }
        const [kind, ...rest] = words;
        switch (kind) {
            case 'tap':
                steps.push({ kind, points: points(numbers(rest, line, 2)) });
                break;
            case 'drag': {
                const values = numbers(rest, line, 4);
                if (values.length % 2) {
                    throw new Error(`line ${line}: a drag takes pairs of numbers`);
                }
                steps.push({ kind, points: points(values) });
                break;
            }
            case 'hold':
            case 'pinch': {
                const [x, y, amount] = numbers(rest, line, 3);
                steps.push({ kind, points: [{ x, y }], amount });
                break;
            }
            case 'key':
            case 'key-down':
            case 'key-up':
                steps.push({ kind, key: keyName(rest[0], line) });
                break;
            case 'wait':
                steps.push({ kind: 'frames', count: Math.ceil(numbers(rest, line, 1)[0] * FRAMES_PER_SECOND - 1e-6) });
                break;
            case 'wait-frames':
                steps.push({ kind: 'frames', count: numbers(rest, line, 1)[0] });
                break;
            case 'screenshot':
                if (!rest[0]) {
                    throw new Error(`line ${line}: a screenshot needs a name`);
                }
                steps.push({ kind, name: rest[0] });
                break;
            case 'quit':
                steps.push({ kind });
                break;
            default:
                throw new Error(`line ${line}: '${kind}' is not a step the browser plays`);
        }
    });
    return steps;
}

function lerp(a, b, t) {
    return { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t };
}

// Plays the steps on the page; screenshots go to shotsDir as NAME.png. Returns the shots'
// paths by name.
export async function playScript(page, steps, { shotsDir = '.' } = {}) {
    const touch = await TouchScreen.on(page);
    const frame = () => waitFrames(page, 1);
    const shots = {};
    for (const step of steps) {
        switch (step.kind) {
            case 'tap':
                await touch.down(FINGER, step.points[0]);
                await frame();
                await touch.up(FINGER);
                break;
            case 'drag':
                await touch.down(FINGER, step.points[0]);
                for (let i = 1; i < step.points.length; ++i) {
                    const from = step.points[i - 1];
                    const to = step.points[i];
                    const moves = Math.max(2, Math.ceil(Math.hypot(to.x - from.x, to.y - from.y) / DRAG_STEP));
                    for (let m = 1; m <= moves; ++m) {
                        await frame();
                        await touch.move(FINGER, lerp(from, to, m / moves));
                    }
                }
                await frame();
                await touch.up(FINGER);
                break;
            case 'hold':
                await touch.down(FINGER, step.points[0]);
                await waitFrames(page, Math.max(1, Math.round(step.amount * FRAMES_PER_SECOND)));
                await touch.up(FINGER);
                break;
            case 'pinch': {
                const c = step.points[0];
                const to = PINCH_SPAN * step.amount;
                const at = (span, side) => ({ x: c.x + (side * span) / 2, y: c.y });
                await touch.down(FINGER, at(PINCH_SPAN, -1));
                await touch.down(SECOND_FINGER, at(PINCH_SPAN, 1));
                for (let m = 1; m <= PINCH_MOVES; ++m) {
                    const span = PINCH_SPAN + ((to - PINCH_SPAN) * m) / PINCH_MOVES;
                    await frame();
                    touch.points.set(FINGER, await touch.at(at(span, -1)));
                    await touch.move(SECOND_FINGER, at(span, 1));
                }
                await frame();
                await touch.up(FINGER);
                await touch.up(SECOND_FINGER);
                break;
            }
            case 'key':
                await page.keyboard.down(step.key);
                await frame();
                await page.keyboard.up(step.key);
                break;
            case 'key-down':
                await page.keyboard.down(step.key);
                break;
            case 'key-up':
                await page.keyboard.up(step.key);
                break;
            case 'frames':
                if (step.count > 0) {
                    await waitFrames(page, step.count);
                }
                break;
            case 'screenshot': {
                mkdirSync(shotsDir, { recursive: true });
                const path = join(shotsDir, `${step.name}.png`);
                writeFileSync(path, await canvasPng(page));
                shots[step.name] = path;
                break;
            }
            case 'quit':
                return shots;
        }
    }
    return shots;
}
