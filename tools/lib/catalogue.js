'use strict';
// The puzzle catalogue: answers and their four pictures, from the Twemoji pictures and the
// emojilib keywords. A puzzle is a keyword and four different emoji that all carry it.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const MODULES = path.join(__dirname, '..', 'node_modules');

// Kept in step with tests/assets (CatalogueRules): what an answer may look like.
const MIN_LETTERS = 3;
const MAX_ROW = 10;
const MAX_LETTERS = 20;
const MAX_SETS_PER_ANSWER = 8;
const PUZZLES = 1600;
// Extra puzzles past the last played one cost nothing and keep the catalogue valid when
// a keyword list update removes a few answers.
const TARGET = PUZZLES + 40;

// Words of emoji names that say nothing about the picture on their own.
const STOP = new Set(['with', 'and', 'the', 'for', 'of', 'in', 'on', 'at', 'to', 'up', 'over', 'from', 'without',
  'button', 'sign', 'symbol', 'squared', 'mark', 'medium', 'light', 'dark', 'type', 'one', 'two', 'three', 'four',
  'five', 'six', 'seven', 'eight', 'nine', 'ten', 'black', 'white', 'small', 'large', 'geometric', 'outlined',
  'japanese', 'banner', 'nation', 'country', 'selector', 'keycap', 'letter', 'letters', 'input', 'latin',
  'alphanumeric', 'regional', 'indicator', 'english', 'word', 'words', 'text', 'blue', 'red', 'green', 'yellow',
  'orange', 'purple', 'brown', 'pink', 'grey', 'gray', 'like', 'other', 'thing', 'stuff', 'new', 'old', 'top',
  'ideograph', 'ideographic', 'unified', 'haired', 'rightwards', 'leftwards', 'upwards', 'downwards', 'enclosed',
  'circled', 'wip', 'icon', 'emoji', 'variant', 'negative', 'skin', 'tone', 'person', 'cjk', 'meh', 'oclock',
  'oldschool', 'not', 'off', 'out', 'getting', 'facing', 'curving', 'oncoming', 'meaning', 'probing', 'pointed',
  'crossed', 'raising', 'lower', 'guinea', 'guinean', 'republic', 'prime', 'index',
  'cardinal', 'vertical', 'diagonal', 'united', 'middle']);

// Not for a family word game.
const BLOCK = new Set(['shit', 'crap', 'poo', 'poop', 'damn', 'sex', 'sexy', 'nude', 'naked', 'boob', 'boobs',
  'drug', 'drugs', 'weed', 'stoned', 'high', 'drunk', 'kill', 'killer', 'murder', 'suicide', 'dead', 'death',
  'die', 'gun', 'guns', 'weapon', 'shoot', 'shooting', 'violence', 'bomb', 'terrorist', 'hate', 'hell', 'devil',
  'satan', 'evil', 'alcohol', 'booze', 'cigarette', 'smoking', 'virgin', 'sexual', 'sarcasm', 'gay', 'lesbian',
  'transgender', 'religion', 'christian', 'muslim', 'islam', 'jewish', 'judaism', 'hindu', 'buddhism', 'vote',
  'politics', 'butt', 'ass', 'poison', 'toxic', 'nsfw', 'stupid', 'idiot', 'ugly', 'fat']);

function load() {
  const lib = JSON.parse(fs.readFileSync(path.join(MODULES, 'emojilib', 'dist', 'emoji-en-US.json'), 'utf8'));
  const svgDir = path.join(MODULES, '@twemoji', 'svg');
  const files = new Set(fs.readdirSync(svgDir).filter((f) => f.endsWith('.svg')).map((f) => f.slice(0, -4)));
  return { lib, svgDir, files };
}

// The Twemoji file of an emoji: its code points in hex, joined by '-', with the emoji
// presentation selector dropped when the set has no file that keeps it.
function twemojiCode(emoji, files) {
  const cps = [...emoji].map((c) => c.codePointAt(0).toString(16));
  const full = cps.join('-');
  if (files.has(full)) return full;
  const bare = cps.filter((c) => c !== 'fe0f').join('-');
  return files.has(bare) ? bare : null;
}

function normalise(keyword) {
  return keyword.toLowerCase().replace(/_/g, ' ').trim();
}

function validAnswer(k) {
  if (!/^[a-z]+( [a-z]+)?$/.test(k)) return false;
  const parts = k.split(' ');
  if (parts.some((p) => p.length > MAX_ROW)) return false;
  const letters = parts.join('').length;
  if (letters < MIN_LETTERS || letters > MAX_LETTERS) return false;
  if (parts.some((p) => BLOCK.has(p)) || parts.every((p) => STOP.has(p))) return false;
  return true;
}

// keyword -> [{code, rank}] where rank is the keyword's position in the emoji's own list
// (emojilib lists the closest words first) or, for words of the emoji's name, its place there.
function keywordIndex(data) {
  const index = new Map();
  const add = (k, code, rank) => {
    if (!validAnswer(k)) return;
    let list = index.get(k);
    if (!list) index.set(k, (list = new Map()));
    if (!list.has(code) || list.get(code) > rank) list.set(code, rank);
  };
  for (const [emoji, keywords] of Object.entries(data.lib)) {
    const code = twemojiCode(emoji, data.files);
    if (!code || keywords.some((k) => BLOCK.has(normalise(k)))) continue;
    keywords.forEach((k, rank) => add(normalise(k), code, rank));
    normalise(keywords[0])
      .split(' ')
      .forEach((w, rank) => {
        if (!STOP.has(w)) add(w, code, rank + 0.5);
      });
  }
  return index;
}

// The emoji an emoji is a variant of (the man and the woman rowing are both "1f6a3"):
// one set never shows two variants of the same picture.
function baseOf(code) {
  return code.split('-')[0];
}

// Groups of four with four different base pictures, taken greedily in rank order.
function groupsOf(codes) {
  const groups = [];
  let pool = codes;
  for (;;) {
    const group = [];
    const bases = new Set();
    const rest = [];
    for (const entry of pool) {
      if (group.length < 4 && !bases.has(baseOf(entry[0]))) {
        group.push(entry);
        bases.add(baseOf(entry[0]));
      } else {
        rest.push(entry);
      }
    }
    if (group.length < 4) return groups;
    groups.push(group);
    pool = rest;
  }
}

// The picture sets of one answer, best first: disjoint groups in rank order, then the
// groups made when the first two pictures are left out, so a repeated answer always comes
// with a different set.
function pictureSets(codes) {
  const sets = [];
  const seen = new Set();
  for (const start of [0, 2]) {
    for (const group of groupsOf(codes.slice(start))) {
      const key = group.map(([c]) => c).sort().join(' ');
      if (sets.length < MAX_SETS_PER_ANSWER && !seen.has(key)) {
        seen.add(key);
        sets.push(group);
      }
    }
  }
  // A word that only variants of a few pictures carry still makes one puzzle.
  if (!sets.length && codes.length >= 4) sets.push(codes.slice(0, 4));
  return sets;
}

function build(data) {
  const index = keywordIndex(data);
  const candidates = [];
  for (const [k, byCode] of [...index.entries()].sort((a, b) => (a[0] < b[0] ? -1 : 1))) {
    const codes = [...byCode.entries()].sort((a, b) => a[1] - b[1] || (a[0] < b[0] ? -1 : 1));
    const letters = k.replace(' ', '').length;
    const groups = pictureSets(codes);
    for (let j = 0; j < groups.length; j++) {
      const group = groups[j];
      const avgRank = group.reduce((a, [, r]) => a + r, 0) / 4;
      // Short answers, pictures that show the word first, broad everyday words and first
      // showings come early; two-word answers and repeats come later.
      const score = letters + (k.includes(' ') ? 3 : 0) + 0.35 * avgRank - 0.6 * Math.log2(codes.length) + 2 * j;
      candidates.push({ w: k.toUpperCase(), pictures: group.map(([c]) => c), score, j });
    }
  }
  candidates.sort((a, b) => a.score - b.score || (a.w < b.w ? -1 : a.w > b.w ? 1 : a.j - b.j));
  const puzzles = candidates.slice(0, TARGET).map((p, n) => ({ w: p.w, i: String(n + 1), pictures: p.pictures }));
  if (puzzles.length < PUZZLES) throw new Error(`only ${puzzles.length} puzzles could be made, ${PUZZLES} needed`);
  return puzzles;
}

const PASTELS = ['#FFE8A3', '#FFD6CC', '#D7F2C8', '#CDE8FF', '#E6DAFF', '#FFD9EC', '#D2F4EE', '#FFE4C4', '#E3F0D0', '#DCE3FF'];

// The picture of one emoji: centred on a soft pastel card that fills the picture holder.
const CARD = 204;
const EMOJI = 150;

function cardSvg(data, code) {
  const src = fs.readFileSync(path.join(data.svgDir, `${code}.svg`), 'utf8');
  const m = /<svg([^>]*)>([\s\S]*)<\/svg>\s*$/.exec(src);
  if (!m) throw new Error(`unreadable Twemoji file ${code}.svg`);
  const vb = /viewBox="([^"]+)"/.exec(m[1]);
  const viewBox = vb ? vb[1] : '0 0 36 36';
  const hue = crypto.createHash('sha1').update(code).digest()[0] % PASTELS.length;
  const off = (CARD - EMOJI) / 2;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${CARD}" height="${CARD}" viewBox="0 0 ${CARD} ${CARD}">
<defs><radialGradient id="card-bg" cx="50%" cy="38%" r="75%"><stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="${PASTELS[hue]}"/></radialGradient></defs>
<rect width="${CARD}" height="${CARD}" fill="url(#card-bg)"/>
<ellipse cx="${CARD / 2}" cy="${off + EMOJI + 4}" rx="${EMOJI * 0.36}" ry="7" fill="#000000" fill-opacity="0.07"/>
<svg x="${off}" y="${off - 4}" width="${EMOJI}" height="${EMOJI}" viewBox="${viewBox}">${m[2]}</svg>
</svg>
`;
}

// levels.json: one puzzle a line (small diffs when the catalogue changes), strict JSON.
// "w" is the answer, "i" the picture folder under images/, "p" the Twemoji codes shown.
function levelsText(puzzles) {
  return '[\n' + puzzles.map((p) => JSON.stringify({ w: p.w, i: p.i, p: p.pictures })).join(',\n') + '\n]\n';
}

module.exports = { load, build, cardSvg, levelsText, twemojiCode, validAnswer, PUZZLES, CARD };

// `node tools/lib/catalogue.js` prints levels.json: the tests compare it with the built file.
if (require.main === module) process.stdout.write(levelsText(build(load())));
