'use strict';
// The editorial review of the catalogue: people look at each puzzle's four pictures and its
// slots, write what they guess, then see the answer and judge it. The verdicts live in
// assets-src/catalogue/review.json (README.md beside it says how to add to it) and the
// builder obeys them: a set judged unfair, or that a rival word fits as well, is not shown
// again. A verdict is keyed by the answer and its four pictures in sorted order, so it stays
// with the same puzzle wherever the order puts it.
const fs = require('fs');
const path = require('path');

const FILE = path.join(__dirname, '..', '..', 'assets-src', 'catalogue', 'review.json');

const reviewKey = (answer, codes) => `${answer.toUpperCase()}|${[...codes].sort().join(' ')}`;
// A verdict on an answer whatever its pictures ("COVER|*"): for a word no set of pictures shows.
const answerKey = (answer) => `${answer.toUpperCase()}|*`;

// Each entry: { key, puzzle, guess, fair, rival, reviewer, note }. `puzzle` is where the
// reviewer saw it (for people; the key is what counts); `guess` what they wrote before seeing
// the answer ("" when they had none); `fair` false when the pictures do not show the answer;
// `rival` another word of the same length the four pictures fit as well, or null.
function validate(entry, where) {
  const problems = [];
  if (typeof entry.key !== 'string' || !/^[A-Z]+( [A-Z]+)?\|(\S+ \S+ \S+ \S+|\*)$/.test(entry.key)) problems.push(`${where}: key must be "ANSWER|four picture codes" or "ANSWER|*"`);
  if (typeof entry.guess !== 'string') problems.push(`${where}: guess must be a string ("" for none)`);
  if (typeof entry.fair !== 'boolean') problems.push(`${where}: fair must be true or false`);
  if (entry.rival !== null && entry.rival !== undefined && (typeof entry.rival !== 'string' || !/^[A-Z]+( [A-Z]+)?$/.test(entry.rival))) problems.push(`${where}: rival must be a word in capitals or null`);
  return problems;
}

// The review as a map from key to verdict; a malformed file is an error that says where.
// Several reviewers may judge one set: the map holds one verdict per key, unfair when any of
// them found it unfair, with the first rival named, and all the verdicts in `all`.
function loadReview(file = FILE) {
  let doc;
  try {
    doc = JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (e) {
    if (e.code === 'ENOENT') return new Map();
    throw new Error(`${file}: ${e.message}`);
  }
  const entries = Array.isArray(doc.reviews) ? doc.reviews : null;
  if (!entries) throw new Error(`${file}: "reviews" must be a list`);
  const out = new Map();
  const problems = [];
  entries.forEach((e, k) => {
    problems.push(...validate(e, `${path.basename(file)} review ${k + 1}`));
    const had = out.get(e.key);
    if (!had) {
      out.set(e.key, { ...e, all: [e] });
      return;
    }
    if (had.all.some((o) => (o.reviewer || '') === (e.reviewer || ''))) problems.push(`${path.basename(file)} review ${k + 1}: ${e.key} reviewed twice by the same reviewer`);
    had.all.push(e);
    had.fair = had.fair && e.fair;
    had.rival = had.rival || e.rival || null;
  });
  if (problems.length) throw new Error(problems.join('\n'));
  return out;
}

// Whether the review lets a set be shown: not when judged unfair or when a rival fits it.
function rejected(verdict) {
  return Boolean(verdict && (!verdict.fair || verdict.rival));
}

// A guess matches the answer when the letters are the same (case, spaces aside).
const guessed = (verdict, answer) => verdict.guess.replace(/[^A-Za-z]/g, '').toUpperCase() === answer.replace(/[^A-Za-z]/g, '').toUpperCase();

// The review's figures over a catalogue: per band of `band`, how many of its puzzles were
// reviewed and how many blind guesses were right; unfair puzzles, and the rivals named.
function reviewFigures(puzzles, review, band = 200) {
  const each = (v) => v.all || [v];
  const bands = [];
  let unfair = 0;
  const rivals = [];
  for (let from = 0; from < puzzles.length; from += band) {
    const b = { from: from + 1, to: Math.min(puzzles.length, from + band), reviewed: 0, verdicts: 0, guessed: 0, unfair: 0 };
    for (const p of puzzles.slice(from, from + band)) {
      const v = review.get(reviewKey(p.w, p.pictures));
      if (!v) continue;
      b.reviewed++;
      for (const one of each(v)) {
        b.verdicts++;
        if (guessed(one, p.w)) b.guessed++;
        if (!one.fair) b.unfair++;
        if (one.rival) rivals.push(`${p.w}/${one.rival}`);
      }
    }
    unfair += b.unfair;
    bands.push(b);
  }
  // What the review changed: sets (or answers) that verdicts keep out of this catalogue.
  const applied = [...review.values()].filter(rejected).length;
  // The review as it was made, by the band where each puzzle stood when it was seen (the
  // puzzles it judged unfair are no longer in the catalogue it made). Each reviewer's verdict
  // counts: a guess is one person's.
  const recorded = [];
  const allRivals = [];
  for (const [key, v] of review) {
    for (const one of each(v)) {
      const at = Math.floor((Number(one.puzzle) - 1) / band);
      if (one.rival) allRivals.push(`${key.split('|')[0]}/${one.rival}`);
      if (!(at >= 0)) continue;
      while (recorded.length <= at) recorded.push({ from: recorded.length * band + 1, to: (recorded.length + 1) * band, reviewed: 0, guessed: 0, unfair: 0, rivals: 0 });
      const b = recorded[at];
      b.reviewed++;
      if (guessed(one, key.split('|')[0])) b.guessed++;
      if (!one.fair) b.unfair++;
      if (one.rival) b.rivals++;
    }
  }
  allRivals.sort();
  return { bands, unfair, rivals, reviewed: bands.reduce((t, b) => t + b.reviewed, 0), total: [...review.values()].reduce((t, v) => t + each(v).length, 0), applied, recorded, allRivals };
}

// Verdicts written as text, one line a puzzle: "N ANSWER | Y or N (guess) | fair, weak or
// unfair | rival or - | note", with the sheet's key file (lines "#N<TAB>ANSWER<TAB>key") to tie
// each to its set. A rival counts only when it is a word of the answer's length that the
// reviewer did not qualify ("WALK (weak)", "TRUCK(partial)", "SAD-ish" name no rival). A weak
// verdict is fair; the note says it was weak.
function parseVerdicts(keyText, verdictText, reviewer) {
  const keys = new Map();
  for (const line of keyText.split('\n')) {
    const m = /^#(\d+)\t([A-Z ]+)\t(\S.*)$/.exec(line.trim());
    if (m) keys.set(Number(m[1]), { answer: m[2], key: m[3] });
  }
  const out = [];
  const problems = [];
  verdictText.split('\n').forEach((line, k) => {
    if (!line.trim() || line.trim().startsWith('#')) return;
    const where = `verdict line ${k + 1}`;
    const cells = line.split('|').map((t) => t.trim());
    const head = /^(\d+)\s+([A-Z][A-Z ]*)$/.exec(cells[0] || '');
    if (!head || cells.length < 4) return problems.push(`${where}: not "N ANSWER | guessed | verdict | rival | note"`);
    const n = Number(head[1]);
    const answer = head[2].trim();
    const k2 = keys.get(n);
    if (!k2) return problems.push(`${where}: puzzle ${n} is not in the key`);
    if (k2.answer !== answer) return problems.push(`${where}: puzzle ${n} is ${k2.answer} in the key, not ${answer}`);
    const g = /^([YN])\s*(?:\(([^)]*)\))?/.exec(cells[1]);
    if (!g) return problems.push(`${where}: guessed must be Y or N (guess)`);
    const verdict = cells[2].toLowerCase();
    if (!['fair', 'weak', 'unfair'].includes(verdict)) return problems.push(`${where}: verdict must be fair, weak or unfair`);
    const guess = g[1] === 'Y' ? answer : (g[2] || '').replace(/[^A-Za-z ]/g, '').trim().toUpperCase();
    const length = answer.replace(/ /g, '').length;
    let rival = null;
    for (const m of cells[3].matchAll(/([A-Z]{2,})(-ish|\s*\([^)]*\)(?:\s*n\/a)?)?/g)) {
      if (m[2] && /ish|partial|weak|n\/a|\bno\b|length/i.test(m[2])) continue;
      if (m[1].length === length && m[1] !== answer) {
        rival = m[1];
        break;
      }
    }
    const note = [verdict === 'weak' ? 'weak' : '', cells[3] && cells[3] !== '-' ? `rival noted: ${cells[3]}` : '', cells.slice(4).join(' | ')].filter(Boolean).join('; ');
    out.push({ key: k2.key, puzzle: n, guess, fair: verdict !== 'unfair', rival, reviewer, note });
  });
  if (problems.length) throw new Error(problems.join('\n'));
  return out;
}

module.exports = { loadReview, reviewKey, answerKey, rejected, guessed, reviewFigures, parseVerdicts, validate, FILE };
