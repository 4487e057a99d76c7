// Checks that say what was wanted and what was found.

export function check(condition, message) {
    if (!condition) {
        throw new Error(message);
    }
}

export function near(found, wanted, tolerance, what) {
    check(Math.abs(found - wanted) <= tolerance,
        `${what}: wanted ${wanted} (within ${tolerance}), found ${found}`);
}
