// Design points, as the game and its input scripts use them: the origin at the bottom-left, a
// fixed height of 1366 points (1663 on a tall screen, longer than 1.8:1) and as wide as the
// frame's shape makes it. The canvas shows the whole frame, so a point maps to the canvas by
// scale alone.

export const DESIGN_HEIGHT = 1366;
export const TALL_DESIGN_HEIGHT = 1663;

// The design size of a frame of width x height pixels.
export function designSize(width, height) {
    if (!(width > 0) || !(height > 0)) {
        return { width: 768, height: DESIGN_HEIGHT };
    }
    const ratio = width / height;
    const designHeight = ratio > 1.8 || ratio < 0.55 ? TALL_DESIGN_HEIGHT : DESIGN_HEIGHT;
    return { width: (width * designHeight) / height, height: designHeight };
}

// A design point on a canvas shown at `rect` (CSS pixels of the viewport, as touches take them)
// with a drawing buffer of bufferWidth x bufferHeight pixels (the frame's shape).
export function toViewport(point, rect, bufferWidth, bufferHeight) {
    const design = designSize(bufferWidth, bufferHeight);
    return {
        x: rect.left + (point.x / design.width) * rect.width,
        y: rect.top + (1 - point.y / design.height) * rect.height,
    };
}

// The inverse, for pages that report where a touch landed.
export function toDesign(viewportPoint, rect, bufferWidth, bufferHeight) {
    const design = designSize(bufferWidth, bufferHeight);
    return {
        x: ((viewportPoint.x - rect.left) / rect.width) * design.width,
        y: (1 - (viewportPoint.y - rect.top) / rect.height) * design.height,
    };
}
