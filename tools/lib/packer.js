'use strict';
// Packs sprite frames into one texture with MaxRects (free-rectangle bookkeeping, no rotation: the
// sheets' frames are always stored upright, as every path of the engine draws them). Every bin width
// from the widest frame up is tried with a few frame orders and placement rules, in strips across and
// down; the smallest texture wins, ties going to the squarer one and then to the first tried. A sheet
// larger than the preferred side either way is made only when no smaller one holds the frames.
// Nothing depends on anything but the frames (not even their order), so the same frames always give
// the same sheet.
//
// `pad` transparent pixels surround every frame: between two frames, and between a frame and the
// texture's edge. Frames are drawn scaled with linear filtering, so each must keep a transparent
// neighbourhood, and the renderer must never sample a neighbour's pixels.
//
// Both sizes are even. The asset build lays a sheet out once at 1x and doubles it for 2x, so the two
// definitions stay exactly 2:1 apart, frame for frame.

const MAX_SIDE = 4096;
// Older GPUs take textures of at most 2048 × 2048: a sheet stays within that when it can.
const PREFERRED_SIDE = 2048;

// Frame orders: ties broken by name so the order never depends on the input's order.
const ORDERS = [
  (a, b) => b.h * b.w - a.h * a.w,
  (a, b) => Math.max(b.w, b.h) - Math.max(a.w, a.h) || b.w * b.h - a.w * a.h,
  (a, b) => b.h - a.h || b.w - a.w,
  (a, b) => b.w - a.w || b.h - a.h,
];

// Placement scores, lower is better: [primary, secondary].
const RULES = {
  // The lowest top edge first: fills the strip from the top down.
  bottomLeft: (free, w, h) => [free.y + h, free.x],
  // The free rectangle the frame fits most snugly along its shorter leftover side.
  bestShortSide: (free, w, h) => {
    const dw = free.w - w;
    const dh = free.h - h;
    return [Math.min(dw, dh), Math.max(dw, dh)];
  },
  // The smallest free rectangle that holds it.
  bestArea: (free, w, h) => [free.w * free.h - w * h, Math.min(free.w - w, free.h - h)],
};

function intersects(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

function contains(a, b) {
  return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

// Places boxes (already grown by the padding) in a bin of binW × binH; null when one does not fit.
function maxRects(boxes, binW, binH, rule) {
  let free = [{ x: 0, y: 0, w: binW, h: binH }];
  const placed = {};
  let usedW = 0;
  let usedH = 0;
  for (const box of boxes) {
    let best = null;
    let bestScore = null;
    for (const f of free) {
      if (box.w > f.w || box.h > f.h) continue;
      const s = rule(f, box.w, box.h);
      if (!bestScore || s[0] < bestScore[0] || (s[0] === bestScore[0] && s[1] < bestScore[1])) {
        best = { x: f.x, y: f.y, w: box.w, h: box.h };
        bestScore = s;
      }
    }
    if (!best) return null;
    placed[box.name] = best;
    usedW = Math.max(usedW, best.x + best.w);
    usedH = Math.max(usedH, best.y + best.h);
    // Split every free rectangle the new box overlaps into the (up to four) parts beside it.
    const next = [];
    for (const f of free) {
      if (!intersects(f, best)) {
        next.push(f);
        continue;
      }
      if (best.x > f.x) next.push({ x: f.x, y: f.y, w: best.x - f.x, h: f.h });
      if (best.x + best.w < f.x + f.w) next.push({ x: best.x + best.w, y: f.y, w: f.x + f.w - best.x - best.w, h: f.h });
      if (best.y > f.y) next.push({ x: f.x, y: f.y, w: f.w, h: best.y - f.y });
      if (best.y + best.h < f.y + f.h) next.push({ x: f.x, y: best.y + best.h, w: f.w, h: f.y + f.h - best.y - best.h });
    }
    // Drop free rectangles that lie inside another.
    free = next.filter((a, i) => !next.some((b, j) => j !== i && contains(b, a) && (!contains(a, b) || j < i)));
  }
  return { placed, usedW, usedH };
}

// frames: [{ name, w, h }] in pixels. Returns { rects: name → {x, y, w, h}, width, height }, both
// sizes even. `preferredSide`: the largest width and height to keep within when the frames allow (a
// layout scaled up later passes the limit divided by its scale).
function pack(frames, pad, preferredSide = PREFERRED_SIDE) {
  if (frames.length === 0) return { rects: {}, width: Math.max(2, even(2 * pad)), height: Math.max(2, even(2 * pad)) };
  for (const f of frames) {
    if (!(f.w > 0 && f.h > 0)) throw new Error(`frame ${f.name} has no pixels`);
    if (f.w + 2 * pad > MAX_SIDE || f.h + 2 * pad > MAX_SIDE) throw new Error(`frame ${f.name} is larger than ${MAX_SIDE} pixels`);
  }
  // Strips across and strips down (the frames' widths and heights swapped, the result turned back).
  const across = search(frames, pad, preferredSide);
  const down = search(frames.map((f) => ({ name: f.name, w: f.h, h: f.w })), pad, preferredSide);
  let best = across;
  if (down && (!across || better({ ...down, width: down.height, height: down.width }, across))) {
    best = { fits: down.fits, area: down.area, skew: down.skew, width: down.height, height: down.width, placed: {} };
    for (const [name, p] of Object.entries(down.placed)) best.placed[name] = { x: p.y, y: p.x };
  }
  if (!best) throw new Error(`the frames do not fit in ${MAX_SIDE} × ${MAX_SIDE} pixels`);
  const rects = {};
  for (const f of frames) {
    const p = best.placed[f.name];
    rects[f.name] = { x: p.x + pad, y: p.y + pad, w: f.w, h: f.h };
  }
  return { rects, width: best.width, height: best.height };
}

// Whether layout a is better than b: within the preferred size, then smaller, then squarer, then
// wider than high (so a tie between the two orientations is settled the same way every time).
function better(a, b) {
  if (a.fits !== b.fits) return a.fits;
  if (a.area !== b.area) return a.area < b.area;
  if (a.skew !== b.skew) return a.skew < b.skew;
  return a.width > b.width;
}

// The best layout of frames in strips as wide as the bin: { placed: name → {x, y} (without the
// outer padding), width, height, area, fits, skew }, or null.
function search(frames, pad, preferredSide) {
  const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
  // A box is a frame with the padding on its right and below; the bin starts `pad` in from the edge.
  const boxes = frames.map((f) => ({ name: f.name, w: f.w + pad, h: f.h + pad }));
  const orders = ORDERS.map((o) => [...boxes].sort((a, b) => o(a, b) || byName(a, b)));
  const widest = Math.max(...boxes.map((b) => b.w));
  const tallest = Math.max(...boxes.map((b) => b.h));
  const oneRow = boxes.reduce((s, b) => s + b.w, 0);
  let best = null;
  for (let binW = widest; binW <= Math.min(oneRow, MAX_SIDE - pad); binW++) {
    // A bin this wide filled across is at least one frame high: once that is larger than the best
    // sheet found, wider bins only make wider sheets.
    if (best && best.fits && ((binW + pad) * (tallest + pad) > best.area || binW + pad > preferredSide)) break;
    for (const order of orders) {
      for (const rule of Object.values(RULES)) {
        const l = maxRects(order, binW, MAX_SIDE - pad, rule);
        if (!l) continue;
        const width = even(l.usedW + pad);
        const height = even(l.usedH + pad);
        const fits = width <= preferredSide && height <= preferredSide;
        const layout = { placed: l.placed, width, height, area: width * height, fits, skew: Math.abs(width - height) };
        // Among equal layouts the first found stays: the order of the loops decides, not chance.
        if (!best || (better(layout, best) && !(layout.area === best.area && layout.skew === best.skew))) best = layout;
      }
    }
  }
  return best;
}

function even(n) {
  return n + (n % 2);
}

module.exports = { pack };
