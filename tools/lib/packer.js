'use strict';
// Shelf packing of sprite frames into one texture. Frames are sorted tallest first and laid
// out left to right in rows; the narrowest texture width that keeps the texture within
// 2048 pixels high and has the smallest area wins. Deterministic for the same frames.

const WIDTHS = [256, 512, 1024, 2048, 4096];

function shelf(items, width, pad) {
  const rects = {};
  let x = pad;
  let y = pad;
  let rowH = 0;
  let usedW = 0;
  for (const it of items) {
    if (it.w + 2 * pad > width) return null;
    if (x + it.w + pad > width) {
      y += rowH + pad;
      x = pad;
      rowH = 0;
    }
    rects[it.name] = { x, y, w: it.w, h: it.h };
    x += it.w + pad;
    usedW = Math.max(usedW, x);
    rowH = Math.max(rowH, it.h);
  }
  return { rects, width: usedW, height: y + rowH + pad };
}

function pack(frames, pad) {
  const items = [...frames].sort((a, b) => b.h - a.h || b.w - a.w || (a.name < b.name ? -1 : 1));
  let best = null;
  for (const w of WIDTHS) {
    const l = shelf(items, w, pad);
    if (!l) continue;
    const area = l.width * l.height;
    const fits = l.height <= 2048;
    if (!best || (fits && !best.fits) || (fits === best.fits && area < best.area)) best = { ...l, area, fits };
  }
  if (!best) throw new Error('a frame is wider than 4096 pixels');
  // Even sizes keep the two definitions exactly 2:1 apart.
  best.width += best.width % 2;
  best.height += best.height % 2;
  return best;
}

module.exports = { pack };
