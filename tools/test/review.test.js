'use strict';
// The review data the builder obeys.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const review = require('../lib/review');
const c = require('../lib/catalogue');

function tempFile(name, text) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'picturo-review-'));
  const file = path.join(dir, name);
  fs.writeFileSync(file, text);
  return { file, done: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

test('a verdict is keyed by the answer and its pictures in any order', () => {
  assert.strictEqual(review.reviewKey('cat', ['b', 'a', 'd', 'c']), review.reviewKey('CAT', ['a', 'b', 'c', 'd']));
  assert.notStrictEqual(review.reviewKey('CAT', ['a', 'b', 'c', 'd']), review.reviewKey('CATS', ['a', 'b', 'c', 'd']));
});

test('the review file: loaded when well formed, refused with the place of each fault', () => {
  const good = tempFile('review.json', JSON.stringify({ reviews: [
    { key: 'CAT|a b c d', puzzle: 3, guess: 'cat', fair: true, rival: null },
    { key: 'PET|a b c e', puzzle: 9, guess: '', fair: false, rival: 'CAT' },
  ] }));
  try {
    const map = review.loadReview(good.file);
    assert.strictEqual(map.size, 2);
    assert.ok(!review.rejected(map.get('CAT|a b c d')) && review.rejected(map.get('PET|a b c e')));
  } finally {
    good.done();
  }
  const cases = [
    ['{', /review.json/],
    ['{"reviews": 3}', /"reviews" must be a list/],
    ['{"reviews": [{"key": "cat", "guess": "", "fair": true}]}', /review 1: key must be/],
    ['{"reviews": [{"key": "CAT|a b c d", "guess": 1, "fair": "yes"}]}', /guess must be a string[\s\S]*fair must be true or false/],
    ['{"reviews": [{"key": "CAT|a b c d", "guess": "", "fair": true, "rival": "dog"}]}', /rival must be a word in capitals/],
    ['{"reviews": [{"key": "CAT|a b c d", "guess": "", "fair": true}, {"key": "CAT|a b c d", "guess": "", "fair": true}]}', /reviewed twice by the same reviewer/],
  ];
  for (const [text, re] of cases) {
    const bad = tempFile('review.json', text);
    try {
      assert.throws(() => review.loadReview(bad.file), re, text);
    } finally {
      bad.done();
    }
  }
  assert.strictEqual(review.loadReview(path.join(os.tmpdir(), 'no-such-picturo-review.json')).size, 0);
  // A verdict on a whole answer.
  const whole = tempFile('review.json', '{"reviews": [{"key": "COVER|*", "puzzle": null, "guess": "", "fair": false, "rival": null}]}');
  try {
    assert.ok(review.rejected(review.loadReview(whole.file).get(review.answerKey('cover'))));
  } finally {
    whole.done();
  }
});

test('the figures count blind guesses per band, unfair verdicts and rivals', () => {
  const puzzles = [
    { w: 'CAT', pictures: ['a', 'b', 'c', 'd'] },
    { w: 'ICE CREAM', pictures: ['e', 'f', 'g', 'h'] },
    { w: 'DOG', pictures: ['i', 'j', 'k', 'l'] },
    { w: 'SUN', pictures: ['m', 'n', 'o', 'p'] },
  ];
  const map = new Map([
    [review.reviewKey('CAT', ['a', 'b', 'c', 'd']), { guess: 'cat', fair: true, rival: null }],
    [review.reviewKey('ICE CREAM', ['e', 'f', 'g', 'h']), { guess: 'icecream', fair: true, rival: null }],
    [review.reviewKey('DOG', ['i', 'j', 'k', 'l']), { guess: 'PUP', fair: false, rival: 'PUP' }],
    [review.reviewKey('OLD', ['x', 'x', 'x', 'x']), { guess: '', fair: false, rival: null }],
  ]);
  const f = review.reviewFigures(puzzles, map, 2);
  assert.deepStrictEqual(f.bands.map((b) => [b.reviewed, b.guessed, b.unfair]), [[2, 2, 0], [1, 0, 1]]);
  assert.deepStrictEqual(f.rivals, ['DOG/PUP']);
  assert.strictEqual(f.unfair, 1);
  assert.strictEqual(f.applied, 2, 'verdicts that keep a set out, shown here or not');
  // As made: by where each puzzle stood when it was seen.
  for (const [k, v] of map) v.puzzle = { CAT: 1, 'ICE CREAM': 2, DOG: 3, OLD: 4 }[k.split('|')[0]];
  const again = review.reviewFigures(puzzles, map, 2);
  assert.deepStrictEqual(again.recorded.map((b) => [b.reviewed, b.guessed, b.unfair, b.rivals]), [[2, 2, 0, 0], [2, 0, 2, 1]]);
  assert.deepStrictEqual(again.allRivals, ['DOG/PUP']);
});

test('a set the review rejects is not chosen again; another is', () => {
  const lib = {};
  const cats = ['\u{1F408}', '\u{1F431}', '\u{1F63A}', '\u{1F63B}', '\u{1F63C}', '\u{1F639}', '\u{1F640}', '\u{1F63F}'];
  const greek = ['alpha', 'beta', 'gamma', 'delta', 'zeta', 'theta', 'kappa', 'sigma'];
  cats.forEach((e, k) => (lib[e] = [`cat_${greek[k]}`, 'cat']));
  const files = new Set(cats.map((e) => e.codePointAt(0).toString(16)));
  const data = { lib, cldr: {}, counts: new Map([['cat', 5000]]), files };
  const index = c.keywordIndex(data);
  const none = () => [];
  const [first] = c.pictureSets(index, 'cat', none);
  const refusedKey = review.reviewKey('cat', first.codes);
  const [again] = c.pictureSets(index, 'cat', none, { refused: (codes) => review.reviewKey('cat', codes) === refusedKey });
  assert.notStrictEqual(review.reviewKey('cat', again.codes), refusedKey);
});


test('verdicts written as text: guesses, weak as fair, rivals only when unqualified and of the length', () => {
  const key = '#17\tLOVE\tLOVE|a b c d\n#37\tMOVE\tMOVE|e f g h\n#57\tFAIL\tFAIL|i j k l\n#77\tTALE\tTALE|m n o p\n#97\tILL\tILL|q r s t\n';
  const text = [
    '# num | answer | guessed | verdict | rival | note',
    '17 LOVE | Y | fair | - | fine',
    '37 MOVE | Y | weak | WALK (weak) | rickshaw loose',
    '57 FAIL | N (SAD) | unfair | SAD(3, n/a) / LOSS | only by name',
    '77 TALE | N (MYTH) | unfair | MYTH | ghosts',
    '97 ILL | Y | fair | SICK(4, no) |',
  ].join('\n');
  const got = review.parseVerdicts(key, text, 'c');
  assert.deepStrictEqual(got.map((v) => [v.key, v.guess, v.fair, v.rival]), [
    ['LOVE|a b c d', 'LOVE', true, null],
    ['MOVE|e f g h', 'MOVE', true, null],
    ['FAIL|i j k l', 'SAD', false, 'LOSS'],
    ['TALE|m n o p', 'MYTH', false, 'MYTH'],
    ['ILL|q r s t', 'ILL', true, null],
  ]);
  assert.match(got[1].note, /^weak/);
  assert.throws(() => review.parseVerdicts(key, '18 LOVE | Y | fair | - |', 'c'), /puzzle 18 is not in the key/);
  assert.throws(() => review.parseVerdicts(key, '17 DOVE | Y | fair | - |', 'c'), /is LOVE in the key/);
  assert.throws(() => review.parseVerdicts(key, '17 LOVE | Y | good | - |', 'c'), /fair, weak or unfair/);
});

test('two reviewers of one set: unfair when either says so, both counted in the figures', () => {
  const t = tempFile('review.json', JSON.stringify({ reviews: [
    { key: 'CAT|a b c d', puzzle: 1, guess: 'CAT', fair: true, rival: null, reviewer: 'c' },
    { key: 'CAT|a b c d', puzzle: 1, guess: 'PET', fair: false, rival: null, reviewer: 'd' },
  ] }));
  try {
    const map = review.loadReview(t.file);
    assert.ok(review.rejected(map.get('CAT|a b c d')));
    const f = review.reviewFigures([{ w: 'CAT', pictures: ['a', 'b', 'c', 'd'] }], map);
    assert.deepStrictEqual([f.bands[0].reviewed, f.bands[0].verdicts, f.bands[0].guessed, f.unfair], [1, 2, 1, 1]);
  } finally {
    t.done();
  }
});
