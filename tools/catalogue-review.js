#!/usr/bin/env node
'use strict';
// Blind review of the catalogue (assets-src/catalogue/README.md says how it goes):
//   node tools/catalogue-review.js sheets FROM COUNT [EVERY] [OUT_DIR]
//     draws puzzles FROM+1, FROM+1+EVERY, ... (COUNT of them) of build/assets/levels.json as
//     blind sheets, 20 a page: the number, the answer's slots and the four pictures, no answer;
//     and, apart, the key (the answers by number) to open only after the guesses are written.
//   node tools/catalogue-review.js pending FROM COUNT [EVERY]
//     prints review entries for those puzzles not reviewed yet, to fill in and add to review.json.
//   node tools/catalogue-review.js import REVIEWER KEY_FILE VERDICTS_FILE
//     adds a reviewer's verdicts written as lines "N ANSWER | Y or N (guess) | fair, weak or
//     unfair | rival or - | note" to review.json, keyed by the sheet's key file.
//   node tools/catalogue-review.js round REVIEWERS [OUT_DIR]
//     draws blind sheets of every puzzle no verdict covers yet, shared out in REVIEWERS stretches
//     (OUT_DIR/r1, r2, ...): the next round of a review, after a build that obeyed the last.
//   node tools/catalogue-review.js import-json VERDICTS.jsonl
//     adds verdicts written as review entries, one JSON object a line, to review.json.
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const catalogue = require('./lib/catalogue');
const { loadReview, reviewKey, parseVerdicts, validate, FILE } = require('./lib/review');

const ROOT = path.resolve(__dirname, '..');
const LEVELS = process.env.PICTURO_LEVELS || path.join(ROOT, 'build/assets/levels.json');
const PER_PAGE = 20;

function usage() {
  console.error('usage: catalogue-review.js sheets FROM COUNT [EVERY] [OUT_DIR] | pending FROM COUNT [EVERY] | import REVIEWER KEY_FILE VERDICTS_FILE | round REVIEWERS [OUT_DIR] | import-json VERDICTS.jsonl');
  process.exit(2);
}

function numberArg(text, name) {
  const n = Number(text);
  if (!Number.isInteger(n) || n < 0) {
    console.error(`catalogue-review: ${name} must be a whole number, not "${text}"`);
    process.exit(2);
  }
  return n;
}

function chosen(all, from, count, every) {
  const out = [];
  for (let k = from; k < all.length && out.length < count; k += every) out.push({ ...all[k], n: k + 1 });
  return out;
}

// The answer's slots as the puzzle screen lays them out: one row per word.
function slotsSvg(word, x, y) {
  const rows = word.split(' ');
  return rows
    .map((row, r) =>
      [...row].map((_, c) => `<rect x="${x + c * 22}" y="${y + r * 28}" width="18" height="22" rx="3" fill="#fff" stroke="#666" stroke-width="1.5"/>`).join(''),
    )
    .join('') + `<text x="${x}" y="${y + rows.length * 28 + 14}" font-family="Roboto" font-size="14" fill="#888">${rows.map((r) => r.length).join(' + ')} letters</text>`;
}

function sheets(puzzles, outDir) {
  const data = catalogue.load();
  const paleDir = path.join(path.dirname(LEVELS) + '.work', 'pale');
  const pale = (code) => {
    try {
      return fs.readFileSync(path.join(paleDir, `${code}.txt`), 'utf8').startsWith('pale');
    } catch {
      return false;
    }
  };
  fs.mkdirSync(outDir, { recursive: true });
  const ROW = 150;
  const COL = 820;
  for (let page = 0; page * PER_PAGE < puzzles.length; page++) {
    const some = puzzles.slice(page * PER_PAGE, (page + 1) * PER_PAGE);
    const perCol = Math.ceil(some.length / 2);
    const parts = some.map((p, k) => {
      const x = Math.floor(k / perCol) * COL;
      const y = (k % perCol) * ROW;
      const pics = p.p.map((code, n) => {
        const svg = Buffer.from(catalogue.cardSvg(data, code, pale(code)));
        return `<image x="${x + 300 + n * 128}" y="${y + 8}" width="124" height="124" href="data:image/svg+xml;base64,${svg.toString('base64')}"/>`;
      });
      return `<rect x="${x}" y="${y}" width="${COL - 10}" height="${ROW - 6}" fill="${k % 2 ? '#f4f4f4' : '#fff'}"/>
<text x="${x + 10}" y="${y + 30}" font-family="Roboto" font-weight="700" font-size="22" fill="#333">#${p.n}</text>
${slotsSvg(p.w, x + 10, y + 48)}${pics.join('')}`;
    });
    const first = some[0].n;
    const last = some[some.length - 1].n;
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${2 * COL}" height="${perCol * ROW}">
<rect width="100%" height="100%" fill="#fff"/>${parts.join('\n')}</svg>`;
    const file = path.join(outDir, `blind-${String(first).padStart(4, '0')}-${String(last).padStart(4, '0')}.png`);
    execFileSync('rsvg-convert', ['-f', 'png', '-o', file], { input: svg, maxBuffer: 1 << 30 });
    // The key goes apart from the sheets, so that a reviewer who opens the sheets' folder does
    // not see the answers before writing the guesses.
    const key = some.map((p) => `#${p.n}\t${p.w}\t${reviewKey(p.w, p.p)}`).join('\n') + '\n';
    fs.mkdirSync(path.join(outDir, 'keys'), { recursive: true });
    fs.writeFileSync(path.join(outDir, 'keys', `key-${String(first).padStart(4, '0')}-${String(last).padStart(4, '0')}.txt`), key);
    console.log(file);
  }
}

function pending(puzzles) {
  const review = loadReview();
  const rows = puzzles
    .filter((p) => !review.has(reviewKey(p.w, p.p)))
    .map((p) => JSON.stringify({ key: reviewKey(p.w, p.p), puzzle: p.n, guess: '', fair: true, rival: null, reviewer: '', note: '' }));
  process.stdout.write(rows.join(',\n') + (rows.length ? '\n' : ''));
}

// Adds a reviewer's verdicts to review.json; a verdict of the same reviewer on the same set is
// replaced, other reviewers' verdicts on it stay beside it.
function importVerdicts(reviewer, keyFile, verdictFile) {
  let entries;
  try {
    entries = parseVerdicts(fs.readFileSync(keyFile, 'utf8'), fs.readFileSync(verdictFile, 'utf8'), reviewer);
    loadReview(); // a malformed review.json is reported before it is written over
  } catch (e) {
    console.error(`catalogue-review: ${e.message}`);
    process.exit(1);
  }
  const added = addEntries(entries);
  console.log(`catalogue-review: ${entries.length} verdicts of ${reviewer} read, ${added} new, ${entries.length - added} replaced`);
}

// Adds entries to review.json: one of the same reviewer on the same set replaces the earlier,
// other reviewers' verdicts on it stay beside it. Returns how many were new.
function addEntries(entries) {
  const doc = fs.existsSync(FILE) ? JSON.parse(fs.readFileSync(FILE, 'utf8')) : { reviews: [] };
  let added = 0;
  for (const e of entries) {
    const at = doc.reviews.findIndex((r) => r.key === e.key && (r.reviewer || '') === (e.reviewer || ''));
    if (at < 0) {
      doc.reviews.push(e);
      added++;
    } else doc.reviews[at] = e;
  }
  const about = doc.about ? `  "about": ${JSON.stringify(doc.about)},\n` : '';
  fs.writeFileSync(FILE, '{\n' + about + '  "reviews": [\n' + doc.reviews.map((r) => '    ' + JSON.stringify(r)).join(',\n') + '\n  ]\n}\n');
  return added;
}

// Verdicts written as review entries, one JSON object a line; each is checked as review.json's are.
function importJson(file) {
  const entries = [];
  const problems = [];
  try {
    loadReview();
    fs.readFileSync(file, 'utf8').split('\n').forEach((line, k) => {
      if (!line.trim()) return;
      let e;
      try {
        e = JSON.parse(line);
      } catch (err) {
        problems.push(`${path.basename(file)} line ${k + 1}: ${err.message}`);
        return;
      }
      const entry = { key: e.key, puzzle: e.puzzle, guess: e.guess ?? '', fair: e.fair, rival: e.rival || null, reviewer: e.reviewer || '', note: e.note || '' };
      const bad = validate(entry, `${path.basename(file)} line ${k + 1}`);
      if (bad.length) problems.push(...bad);
      else entries.push(entry);
    });
  } catch (e) {
    problems.push(e.message);
  }
  if (problems.length) {
    console.error(`catalogue-review: nothing added:\n  ${problems.join('\n  ')}`);
    process.exit(1);
  }
  const added = addEntries(entries);
  console.log(`catalogue-review: ${entries.length} verdicts read, ${added} new, ${entries.length - added} replaced`);
}

// The puzzles no verdict covers, in stretches of about equal length, one per reviewer.
function unreviewedShares(all, reviewers) {
  const review = loadReview();
  const open = all.map((p, k) => ({ ...p, n: k + 1 })).filter((p) => !review.has(reviewKey(p.w, p.p)));
  const size = Math.ceil(open.length / reviewers);
  return Array.from({ length: reviewers }, (_, k) => open.slice(k * size, (k + 1) * size)).filter((s) => s.length);
}

const [command, fromText, countText, everyText = '1', out = path.join(ROOT, 'build/review')] = process.argv.slice(2);
if (command === 'import') {
  if (process.argv.length !== 6) usage();
  importVerdicts(fromText, countText, everyText);
  process.exit(0);
}
if (command === 'import-json') {
  if (process.argv.length !== 4) usage();
  importJson(fromText);
  process.exit(0);
}
let all;
const readLevels = () => {
  try {
    all = JSON.parse(fs.readFileSync(LEVELS, 'utf8'));
  } catch (e) {
    console.error(`catalogue-review: cannot read ${LEVELS} (${e.message}); run scripts/build-assets first`);
    process.exit(1);
  }
};
if (command === 'round') {
  if (fromText === undefined) usage();
  readLevels();
  const shares = unreviewedShares(all, Math.max(1, numberArg(fromText, 'REVIEWERS')));
  const dir = countText || path.join(ROOT, 'build/review');
  shares.forEach((share, k) => sheets(share, path.join(dir, `r${k + 1}`)));
  console.log(`catalogue-review: ${shares.reduce((t, s) => t + s.length, 0)} puzzles not reviewed, in ${shares.length} shares`);
  process.exit(0);
}
if (!command || fromText === undefined || countText === undefined) usage();
readLevels();
const picked = chosen(all, numberArg(fromText, 'FROM'), numberArg(countText, 'COUNT'), Math.max(1, numberArg(everyText, 'EVERY')));
if (command === 'sheets') sheets(picked, out);
else if (command === 'pending') pending(picked);
else usage();
