'use strict';
// Sheet frames: trimming the transparent border, the offset the engine places them by, and packing.
const test = require('node:test');
const assert = require('node:assert');
const { trimRect, trimPair, trimOffset, crop, MARGIN } = require('../lib/trim');
const { pack } = require('../lib/packer');
const { writeSheetPlist } = require('../lib/plist');

// A w × h picture, transparent but for the pixels `visible(x, y)` says.
function picture(w, h, visible) {
  const data = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      if (!visible(x, y)) continue;
      data.set([x * 7, y * 11, 200, 1 + ((x + y) % 255)], (y * w + x) * 4);
    }
  }
  return { width: w, height: h, data };
}

// Where the engine puts a trimmed rect's left and top edges inside the original picture (Sprite::draw:
// left = (W - w) / 2 + offset.x; bottom = (H - h) / 2 + offset.y, y up).
function placed(rect, offset, w, h) {
  const left = (w - rect.w) / 2 + offset.x;
  const bottom = (h - rect.h) / 2 + offset.y;
  return { left, top: h - bottom - rect.h };
}

test('trimming keeps the visible pixels and a transparent ring, and the offset puts them back in place', () => {
  const cases = [
    // [width, height, visible box {x0, y0, x1, y1} inclusive, expected rect]
    [20, 10, { x0: 5, y0: 2, x1: 9, y1: 6 }, { x: 4, y: 1, w: 7, h: 7 }],
    [21, 11, { x0: 5, y0: 2, x1: 9, y1: 6 }, { x: 4, y: 1, w: 7, h: 7 }], // odd picture
    [21, 11, { x0: 5, y0: 2, x1: 10, y1: 7 }, { x: 4, y: 1, w: 8, h: 8 }], // even rect in an odd picture
    [9, 9, { x0: 0, y0: 0, x1: 8, y1: 8 }, { x: 0, y: 0, w: 9, h: 9 }], // nothing to trim
    [9, 9, { x0: 0, y0: 3, x1: 4, y1: 8 }, { x: 0, y: 2, w: 6, h: 7 }], // touching two edges
    [9, 9, { x0: 1, y0: 1, x1: 7, y1: 7 }, { x: 0, y: 0, w: 9, h: 9 }], // a one-pixel border is the ring
    [40, 30, { x0: 17, y0: 13, x1: 17, y1: 13 }, { x: 16, y: 12, w: 3, h: 3 }], // one pixel
  ];
  for (const [w, h, box, want] of cases) {
    const img = picture(w, h, (x, y) => x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1);
    const rect = trimRect(img);
    assert.deepStrictEqual(rect, want, `${w}x${h} ${JSON.stringify(box)}`);
    const offset = trimOffset(rect, w, h);
    // Halves are exact in binary, so the engine's arithmetic lands on the very pixel.
    assert.deepStrictEqual(placed(rect, offset, w, h), { left: rect.x, top: rect.y });
    // The crop holds every visible pixel, each where it was.
    const c = crop(img, rect);
    let visible = 0;
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const a = img.data[(y * w + x) * 4 + 3];
        if (!a) continue;
        visible++;
        const o = ((y - rect.y) * rect.w + (x - rect.x)) * 4;
        assert.deepStrictEqual([...c.data.subarray(o, o + 4)], [...img.data.subarray((y * w + x) * 4, (y * w + x) * 4 + 4)]);
      }
    }
    assert.ok(visible > 0);
    // A side trimmed at all keeps MARGIN transparent pixels.
    if (rect.x > 0) assert.strictEqual(rect.x, box.x0 - MARGIN);
  }
});

test('the offset is the trimmed centre minus the picture centre, y up', () => {
  assert.deepStrictEqual(trimOffset({ x: 4, y: 1, w: 7, h: 7 }, 20, 10), { x: -2.5, y: 0.5 });
  assert.deepStrictEqual(trimOffset({ x: 0, y: 0, w: 9, h: 9 }, 9, 9), { x: 0, y: 0 });
  assert.deepStrictEqual(trimOffset({ x: 16, y: 12, w: 3, h: 3 }, 40, 30), { x: -2.5, y: 1.5 });
});

test('a fully transparent picture keeps one transparent pixel', () => {
  const img = picture(13, 6, () => false);
  const rect = trimRect(img);
  assert.deepStrictEqual(rect, { x: 0, y: 0, w: 1, h: 1 });
  const offset = trimOffset(rect, 13, 6);
  assert.deepStrictEqual(placed(rect, offset, 13, 6), { left: 0, top: 0 });
  assert.deepStrictEqual([...crop(img, rect).data], [0, 0, 0, 0]);
});

test('both definitions trim to one rectangle in points, holding what either shows', () => {
  const box = (x0, y0, x1, y1) => (x, y) => x >= x0 && x <= x1 && y >= y0 && y <= y1;
  const cases = [
    // [1x picture, 2x picture, expected 1x rect]: the 2x one is always twice it.
    [picture(21, 11, box(5, 2, 9, 6)), picture(42, 22, box(10, 4, 19, 13)), { x: 4, y: 1, w: 7, h: 7 }],
    // The 2x rendering reaches a pixel further (anti-aliasing), on an odd pixel: the rect grows to even.
    [picture(21, 11, box(5, 2, 9, 6)), picture(42, 22, box(9, 4, 19, 13)), { x: 4, y: 1, w: 7, h: 7 }],
    [picture(21, 11, box(5, 2, 9, 6)), picture(42, 22, box(7, 4, 19, 13)), { x: 3, y: 1, w: 8, h: 7 }],
    // Nothing visible at 1x (a hairline that only the 2x rendering shows).
    [picture(9, 9, () => false), picture(18, 18, box(8, 8, 9, 9)), { x: 3, y: 3, w: 3, h: 3 }],
    [picture(9, 9, () => false), picture(18, 18, () => false), { x: 0, y: 0, w: 1, h: 1 }],
  ];
  for (const [small, large, want] of cases) {
    const pair = trimPair(small, large);
    assert.deepStrictEqual(pair.small, want);
    assert.deepStrictEqual(pair.large, { x: 2 * want.x, y: 2 * want.y, w: 2 * want.w, h: 2 * want.h });
    for (const [img, r] of [[small, pair.small], [large, pair.large]]) {
      const own = trimRect(img);
      if (img.data.some((v, i) => i % 4 === 3 && v)) {
        assert.ok(own.x >= r.x && own.y >= r.y && own.x + own.w <= r.x + r.w && own.y + own.h <= r.y + r.h);
      }
      const o = trimOffset(r, img.width, img.height);
      assert.deepStrictEqual(placed(r, o, img.width, img.height), { left: r.x, top: r.y });
    }
  }
  assert.strictEqual(trimPair(picture(10, 10, () => true), picture(21, 20, () => true)), null);
});

test('the plist gives the trimmed rect, its offset and the original size', () => {
  const text = writeSheetPlist('s.webp', {
    width: 64,
    height: 32,
    rects: {
      'a.png': { x: 2, y: 3, w: 7, h: 7, offset: { x: -2.5, y: 0.5 }, source: { w: 20, h: 10 } },
      'b.png': { x: 12, y: 2, w: 9, h: 9, offset: { x: -0, y: 0 }, source: { w: 9, h: 9 } },
    },
  });
  assert.match(text, /<key>a\.png<\/key>\s*<dict>\s*<key>frame<\/key>\s*<string>\{\{2,3\},\{7,7\}\}<\/string>\s*<key>offset<\/key>\s*<string>\{-2\.5,0\.5\}<\/string>\s*<key>rotated<\/key>\s*<false\/>\s*<key>sourceSize<\/key>\s*<string>\{20,10\}<\/string>/);
  assert.match(text, /<key>b\.png<\/key>[\s\S]*?<string>\{0,0\}<\/string>/);
  assert.match(text, /<key>size<\/key>\s*<string>\{64,32\}<\/string>/);
});

// Frames in a mix of sizes, some equal, so order and ties matter.
function frames(seed, count) {
  let s = seed;
  const rnd = (n) => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return 1 + (s % n);
  };
  return Array.from({ length: count }, (_, i) => ({ name: `f${String(i).padStart(2, '0')}.png`, w: rnd(300), h: rnd(200) }));
}

test('packing: inside the texture, no overlaps, the padding kept, even sizes, the same every time', () => {
  for (const [seed, count, pad] of [[1, 12, 2], [7, 20, 4], [3, 1, 2], [5, 9, 0]]) {
    const list = frames(seed, count);
    list.push({ name: 'twin.png', w: list[0].w, h: list[0].h });
    const l = pack(list, pad);
    assert.strictEqual(l.width % 2, 0);
    assert.strictEqual(l.height % 2, 0);
    const rects = list.map((f) => ({ name: f.name, ...l.rects[f.name] }));
    for (const f of list) {
      const r = l.rects[f.name];
      assert.strictEqual(r.w, f.w);
      assert.strictEqual(r.h, f.h);
      assert.ok(r.x >= pad && r.y >= pad && r.x + r.w + pad <= l.width && r.y + r.h + pad <= l.height, f.name);
    }
    // Any two frames are at least `pad` apart on one axis.
    for (let i = 0; i < rects.length; i++) {
      for (let j = i + 1; j < rects.length; j++) {
        const a = rects[i], b = rects[j];
        const apart = a.x + a.w + pad <= b.x || b.x + b.w + pad <= a.x || a.y + a.h + pad <= b.y || b.y + b.h + pad <= a.y;
        assert.ok(apart, `${a.name} and ${b.name} closer than ${pad}`);
      }
    }
    // The input's order does not matter.
    assert.deepStrictEqual(pack([...list].reverse(), pad), l);
    const area = list.reduce((s, f) => s + (f.w + pad) * (f.h + pad), 0);
    assert.ok(l.width * l.height >= area);
  }
});

test('packing fills more of the texture than rows of frames did', () => {
  // The splash's frames at 2x: rows as high as their tallest frame left a third of it empty.
  const list = [
    { name: 'zanthor.png', w: 1040, h: 260 }, { name: 'brain.png', w: 600, h: 480 },
    { name: 'big-gear.png', w: 224, h: 224 }, { name: 'small-gear.png', w: 152, h: 152 },
  ];
  const l = pack(list, 4);
  const fill = list.reduce((s, f) => s + f.w * f.h, 0) / (l.width * l.height);
  assert.ok(fill > 0.75, `${l.width}x${l.height} fills ${fill.toFixed(2)}`);
  assert.ok(l.width <= 2048 && l.height <= 2048);
  // A layout to be doubled keeps within half the side, even when a wider one would be smaller.
  const wide = [{ name: 'a.png', w: 600, h: 100 }, { name: 'b.png', w: 600, h: 100 }, { name: 'c.png', w: 300, h: 90 }];
  assert.ok(pack(wide, 2).width > 1024);
  const half = pack(wide, 2, 1024);
  assert.ok(half.width <= 1024 && half.height <= 1024, `${half.width}x${half.height}`);
});
