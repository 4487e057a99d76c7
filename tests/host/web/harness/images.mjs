// Pictures compared in a browser page of their own (its image decoder and 2D canvas), so the
// tests need no image package: PNGs from the browser's canvas and from the desktop host's
// offscreen frames.

async function inPage(browser, work, args) {
    const page = await browser.newPage();
    try {
        return await page.evaluate(work, args);
    } finally {
        await page.close();
    }
}

// Both decoded at the first one's size times `scale` (the second scaled to it, smoothed); the
// share of pixels whose colour differs by more than `tolerance` in a channel, and the size. A
// small scale compares the pictures' layout, blind to how each glyph's edges were rasterised.
export async function differingShare(browser, pngA, pngB, tolerance = 48, scale = 1) {
    return inPage(browser, async ({ a, b, tolerance: t, scale: k }) => {
        const bitmap = async (base64) => createImageBitmap(
            await (await fetch(`data:image/png;base64,${base64}`)).blob());
        const first = await bitmap(a);
        const second = await bitmap(b);
        const width = Math.max(1, Math.round(first.width * k));
        const height = Math.max(1, Math.round(first.height * k));
        const pixels = (image) => {
            const canvas = new OffscreenCanvas(width, height);
            const g = canvas.getContext('2d');
            g.imageSmoothingEnabled = true;
            g.imageSmoothingQuality = 'high';
            g.drawImage(image, 0, 0, width, height);
            return g.getImageData(0, 0, width, height).data;
        };
        const p = pixels(first);
        const q = pixels(second);
        let differing = 0;
        for (let i = 0; i < p.length; i += 4) {
            if (Math.abs(p[i] - q[i]) > t || Math.abs(p[i + 1] - q[i + 1]) > t ||
                Math.abs(p[i + 2] - q[i + 2]) > t) {
                ++differing;
            }
        }
        return { share: differing / (width * height), width, height };
    }, { a: pngA.toString('base64'), b: pngB.toString('base64'), tolerance, scale });
}

// How many distinct colours a sample of the picture holds: a drawn frame has many, a cleared
// one a few.
export async function colours(browser, png) {
    return inPage(browser, async (base64) => {
        const image = await createImageBitmap(
            await (await fetch(`data:image/png;base64,${base64}`)).blob());
        const canvas = new OffscreenCanvas(image.width, image.height);
        const g = canvas.getContext('2d');
        g.drawImage(image, 0, 0);
        const data = g.getImageData(0, 0, image.width, image.height).data;
        const seen = new Set();
        for (let i = 0; i < data.length; i += 4 * 7) {
            seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        }
        return seen.size;
    }, png.toString('base64'));
}
