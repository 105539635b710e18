'use strict';
// Trimming a sheet frame's fully transparent border, so the sheet stores only what can be seen.
//
// The trimmed rectangle keeps one transparent pixel around what is visible, wherever the picture had
// one: a sprite drawn scaled with linear filtering blends its edge pixels with that ring, and the
// quad the engine draws must still reach over it, or the soft half-pixel fringe of every edge would be
// cut off. The offset and original size tell the engine where the rectangle sat in the picture, so a
// trimmed frame covers the same pixels on screen as the whole picture did.

const MARGIN = 1;

// img: { width, height, data (RGBA) }. Returns { x, y, w, h } inside the picture, whole pixels, at
// least 1 × 1 (a picture with no visible pixel keeps one transparent pixel: a frame is never empty).
function trimRect(img) {
  const { width, height, data } = img;
  let x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (let y = 0; y < height; y++) {
    const row = y * width * 4;
    for (let x = 0; x < width; x++) {
      if (data[row + x * 4 + 3] === 0) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      y1 = y;
    }
  }
  if (x1 < 0) return { x: 0, y: 0, w: 1, h: 1 };
  x0 = Math.max(0, x0 - MARGIN);
  y0 = Math.max(0, y0 - MARGIN);
  x1 = Math.min(width - 1, x1 + MARGIN);
  y1 = Math.min(height - 1, y1 + MARGIN);
  return { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
}

// The trimmed rectangles of one picture at 1x (small) and 2x (large), exactly 2:1 apart like everything
// else of the two definitions: the large one holds what either definition shows (with its ring), its
// edges on even pixels, and the small one is it halved. Null for a picture whose two renderings are not
// 2:1 in size (it cannot be trimmed this way).
function trimPair(small, large) {
  if (large.width !== 2 * small.width || large.height !== 2 * small.height) return null;
  const boxes = [];
  if (hasVisible(small)) {
    const s = trimRect(small);
    boxes.push({ x0: 2 * s.x, y0: 2 * s.y, x1: 2 * (s.x + s.w), y1: 2 * (s.y + s.h) });
  }
  if (hasVisible(large)) {
    const l = trimRect(large);
    boxes.push({ x0: l.x, y0: l.y, x1: l.x + l.w, y1: l.y + l.h });
  }
  if (!boxes.length) return { small: { x: 0, y: 0, w: 1, h: 1 }, large: { x: 0, y: 0, w: 2, h: 2 } };
  const even = (v, up) => 2 * (up ? Math.ceil(v / 2) : Math.floor(v / 2));
  const x0 = even(Math.min(...boxes.map((b) => b.x0)), false);
  const y0 = even(Math.min(...boxes.map((b) => b.y0)), false);
  const x1 = even(Math.max(...boxes.map((b) => b.x1)), true);
  const y1 = even(Math.max(...boxes.map((b) => b.y1)), true);
  return {
    small: { x: x0 / 2, y: y0 / 2, w: (x1 - x0) / 2, h: (y1 - y0) / 2 },
    large: { x: x0, y: y0, w: x1 - x0, h: y1 - y0 },
  };
}

function hasVisible(img) {
  for (let i = 3; i < img.data.length; i += 4) if (img.data[i] !== 0) return true;
  return false;
}

// The centre of the trimmed rectangle relative to the centre of the original picture, in pixels,
// y up (the sheet format's offset). Halves are exact: the engine places the rectangle's left edge at
// (original width - trimmed width) / 2 + offset x, which is rect.x again.
function trimOffset(rect, width, height) {
  return {
    x: rect.x + rect.w / 2 - width / 2,
    y: height / 2 - (rect.y + rect.h / 2),
  };
}

// The pixels of rect out of img.
function crop(img, rect) {
  const out = { width: rect.w, height: rect.h, data: Buffer.alloc(rect.w * rect.h * 4) };
  for (let row = 0; row < rect.h; row++) {
    const from = ((rect.y + row) * img.width + rect.x) * 4;
    img.data.copy(out.data, row * rect.w * 4, from, from + rect.w * 4);
  }
  return out;
}

module.exports = { trimRect, trimPair, trimOffset, crop, MARGIN };
