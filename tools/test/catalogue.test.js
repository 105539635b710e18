'use strict';
// The catalogue builder's rules on small made-up keyword data, where each fault shows.
const test = require('node:test');
const assert = require('node:assert');
const c = require('../lib/catalogue');

// A fixture in the shape load() returns: emojilib entries (name first), CLDR annotations,
// SUBTLEX counts and the Twemoji files that exist.
function fixture(lib, cldr = {}, counts = {}) {
  const files = new Set();
  for (const e of [...Object.keys(lib), ...Object.keys(cldr)]) files.add([...e].map((ch) => ch.codePointAt(0).toString(16)).join('-'));
  return { lib, cldr, counts: new Map(Object.entries(counts)), files };
}

test('answers: letters only, one space, rows of at most 10, no blocked or empty words', () => {
  const cases = [
    ['cat', true], ['ice cream', true], ['strawberry', true], ['strawberries', false], ['a b c', false],
    ['ab', false], ['t-shirt', false], ["o'clock", false], ['caf\u00e9', false], ['shit', false],
    ['with', false], ['gun shop', false], ['lol', false],
    // Debian's word list in lower case: no made-up forms, proper nouns, nationalities or slang.
    ['womans', false], ['xmas', false], ['american', false], ['asian', false], ['stats', false], ['feels', false],
    ['disk', true], ['colour', false],
  ];
  for (const [w, ok] of cases) assert.strictEqual(c.validAnswer(w), ok, w);
});

test('concepts: gender, skin, hair and colour variants are one; different things are not', () => {
  const pics = [
    ['1f468-200d-1f373', 'man cook'], ['1f469-200d-1f373', 'woman cook'], ['1f9d1-200d-1f373', 'cook'],
    ['1f468-200d-1f33e', 'man farmer'], ['1f468', 'man'], ['1f469-200d-1f9b0', 'woman: red hair'],
    ['1f44d-1f3fd', 'thumbs up: medium skin tone'], ['1f44d', 'thumbs up'],
    ['2764', 'red heart'], ['1f499', 'blue heart'], ['1f34e', 'red apple'], ['1f34f', 'green apple'],
    ['1f1eb-1f1f7', 'flag: france'], ['1f1ef-1f1f5', 'flag: japan'], ['1f550', "one o'clock"], ['1f55c', 'one-thirty'],
    ['1f3c3-200d-2642-fe0f', 'man running'], ['1f3c3', 'person running'],
  ].map(([code, name]) => ({ code, name, keys: c.conceptKeys(code, name) }));
  const k = c.concepts(pics);
  const same = (a, b) => k.get(a) === k.get(b);
  assert.ok(same('1f468-200d-1f373', '1f469-200d-1f373') && same('1f469-200d-1f373', '1f9d1-200d-1f373'));
  assert.ok(same('1f468', '1f469-200d-1f9b0'), 'hair variants of a person');
  assert.ok(same('1f44d-1f3fd', '1f44d'), 'skin tones');
  assert.ok(same('2764', '1f499') && same('1f34e', '1f34f'), 'colours');
  assert.ok(same('1f550', '1f55c'), 'clock faces');
  assert.ok(same('1f3c3-200d-2642-fe0f', '1f3c3'));
  assert.ok(!same('1f468-200d-1f373', '1f468-200d-1f33e'), 'a cook and a farmer differ');
  assert.ok(!same('1f468', '1f468-200d-1f373'), 'a man and a cook differ');
  assert.ok(!same('1f1eb-1f1f7', '1f1ef-1f1f5'), 'flags differ');
  assert.ok(!same('2764', '1f34e'), 'a heart and an apple differ');
});

test('concepts: names split on hyphens too, so directions and sizes of one thing are one', () => {
  const pics = [
    ['23e9', 'fast-forward button'], ['23ea', 'fast reverse button'], ['1f91b', 'left-facing fist'],
    ['1f91c', 'right-facing fist'], ['2197', 'up-right arrow'], ['2199', 'down-left arrow'],
    ['25fe', 'black medium-small square'], ['25aa', 'black small square'], ['1f44a', 'oncoming fist'],
  ].map(([code, name]) => ({ code, name, keys: c.conceptKeys(code, name) }));
  const k = c.concepts(pics);
  for (const [a, b] of [['23e9', '23ea'], ['1f91b', '1f91c'], ['2197', '2199'], ['25fe', '25aa']]) assert.strictEqual(k.get(a), k.get(b), `${a} ${b}`);
  assert.notStrictEqual(k.get('1f91b'), k.get('23e9'));
});

test('flags carry only what a flag means, not the words of their country', () => {
  const data = fixture(
    { '\u{1F1F1}\u{1F1E8}': ['flag_st_lucia', 'saint', 'lucia', 'flag', 'island'] },
    { '\u{1F1F1}\u{1F1E8}': { tts: ['flag: St. Lucia'], default: ['flag', 'islander'] } },
  );
  const [flag] = c.pictures(data);
  assert.deepStrictEqual([...flag.words.keys()], ['flag']);
});

test('answer families: plurals, -ing, -er, -ed, -y forms and other spellings are one', () => {
  const known = new Set(['cry', 'crying', 'kiss', 'kissing', 'scare', 'scared', 'scary', 'work', 'worker', 'smile',
    'smiley', 'disk', 'disc', 'flower', 'flow', 'cat', 'cats', 'tower', 'tow', 'sun', 'sunny', 'cloud', 'cloudy',
    'box', 'boxing', 'play', 'player', 'open', 'opening', 'glass', 'glasses', 'cloth', 'clothes', 'clothing']);
  const same = [['crying', 'cry'], ['kissing', 'kiss'], ['scared', 'scary'], ['scary', 'scare'], ['worker', 'work'],
    ['smiley', 'smile'], ['disc', 'disk'], ['cats', 'cat'], ['sunny', 'sun'], ['cloudy', 'cloud'], ['boxing', 'box'],
    ['player', 'play'], ['opening', 'open'], ['glasses', 'glass'], ['clothes', 'cloth'], ['clothing', 'cloth']];
  for (const [a, b] of same) assert.strictEqual(c.familyOf(a, known), c.familyOf(b, known), `${a} ${b}`);
  for (const [a, b] of [['flower', 'flow'], ['tower', 'tow']]) assert.notStrictEqual(c.familyOf(a, known), c.familyOf(b, known), `${a} ${b}`);
  assert.deepStrictEqual(c.spellingVariants('disk'), ['disc']);
  assert.ok(c.spellingVariants('color').includes('colour'));
});

test('word forms: plurals and verb forms fold onto a known word, others stay', () => {
  const known = new Set(['man', 'box', 'glass', 'dress', 'cherry', 'shoe', 'cook', 'run', 'dance', 'bus', 'new', 'cloth']);
  const table = [['men', 'man'], ['boxes', 'box'], ['dresses', 'dress'], ['glass', 'glass'], ['cherries', 'cherry'],
    ['shoes', 'shoe'], ['bus', 'bus'], ['news', 'news'], ['glasses', 'glasses']];
  for (const [w, want] of table) assert.strictEqual(c.singular(w, known), want, w);
  const forms = [['cooking', 'cook'], ['running', 'run'], ['dancing', 'dance'], ['sing', 'sing'], ['red', 'red'],
    ['clothing', 'clothing'], ['boxing', 'boxing']];
  for (const [w, want] of forms)
    assert.strictEqual(c.baseForm(w, known), want, w);
  assert.strictEqual(c.familyOf('men', known), c.familyOf('man', known));
});

// Six cats, four of them also "pet", and four cows; "boat" and "ship" share the same four
// pictures, so either spoils every set of the other.
const COUNTS = { cat: 5000, pet: 3000, cow: 2000, boat: 4000, ship: 3500 };
const PETS = fixture(
  {
    '\u{1F408}': ['cat', 'pet'],
    '\u{1F431}': ['cat_face', 'cat', 'pet'],
    '\u{1F63A}': ['grinning_cat', 'cat', 'pet'],
    '\u{1F63B}': ['smiling_cat', 'cat', 'pet'],
    '\u{1F63C}': ['wry_cat', 'cat'],
    '\u{1F639}': ['joyful_cat', 'cat'],
    '\u{1F640}': ['weary_cat', 'cat'],
    '\u{1F63F}': ['crying_cat', 'cat'],
    '\u{1F404}': ['cow', 'pet'],
    '\u{1F42E}': ['cow_face', 'cow'],
    '\u{1F402}': ['ox', 'cow'],
    '\u{1F403}': ['water_buffalo', 'cow'],
    '\u{26F5}': ['sailboat', 'boat', 'ship'],
    '\u{1F6A2}': ['ferry', 'boat', 'ship'],
    '\u{1F6A4}': ['speedboat', 'boat', 'ship'],
    '\u{1F6F3}': ['liner', 'boat', 'ship'],
  },
  {},
  COUNTS,
);
const CATS = ['1f408', '1f431', '1f63a', '1f63b'];

test('picture sets keep clear of a rival when some choice does, and a repeat shows new pictures', () => {
  const index = c.keywordIndex(PETS);
  const answers = new Set(['cat', 'cow', 'pet']);
  const sets = c.pictureSets(index, 'cat', (codes) => c.rivals(index, 'cat', codes, 4, answers));
  // Eight cats: a second set shares at most one with the first, and a third cannot be made.
  assert.strictEqual(sets.length, 2);
  for (const s of sets) {
    assert.deepStrictEqual(s.ambiguous, [], s.codes.join(' '));
    assert.ok(s.codes.some((code) => ['1f63c', '1f639', '1f640', '1f63f'].includes(code)), 'a cat that is not a "pet" is in every set');
  }
  assert.ok(sets[1].codes.filter((code) => sets[0].codes.includes(code)).length <= 1, sets.map((s) => s.codes.join(' ')).join(' / '));
  // Without a way out the set is kept and says which rival spoils it.
  const [only] = c.pictureSets(index, 'pet', (codes) => c.rivals(index, 'pet', codes, 4, new Set(['pet', 'cat'])));
  assert.ok(only);
});

test('of two words that spoil each other one stays an answer, and its sets are clear', () => {
  const index = c.keywordIndex(PETS);
  const both = c.pictureSets(index, 'boat', (codes) => c.rivals(index, 'boat', codes, 4, new Set(['boat', 'ship'])));
  assert.deepStrictEqual(both[0].ambiguous, ['ship']);
  const sets = c.chooseAnswers(index, PETS);
  assert.ok(sets.has('boat') !== sets.has('ship'), [...sets.keys()].join(' '));
  for (const ss of sets.values()) for (const s of ss) assert.deepStrictEqual(s.ambiguous, []);
});

test('the audit finds each broken rule in a catalogue', () => {
  const index = c.keywordIndex(PETS);
  const puzzle = (w, pictures) => ({ w, i: '1', pictures });
  const ok = c.audit([puzzle('CAT', ['1f408', '1f431', '1f63a', '1f63c'])], PETS, index);
  assert.deepStrictEqual(ok.problems, ['1 puzzles, 1600 wanted']);

  const bad = c.audit(
    [
      puzzle('PET', ['1f408', '1f431', '1f63a', '1f404']),
      puzzle('CAT', CATS), // all four are also "pet", an answer of the same length
      puzzle('CAT', ['1f408', '1f431', '1f63a', '1f63c']), // back after one puzzle
      puzzle('CAT', CATS),
      puzzle('CAT', CATS), // a fourth time
      puzzle('COW', ['1f404', '1f42e', '1f402', '1f431']), // a cat among the cows
      puzzle('CAT-S', ['1f408', '1f431', '1f63a', '1f63c']),
    ],
    PETS,
    index,
  );
  const has = (re) => bad.problems.some((p) => re.test(p));
  assert.ok(has(/puzzle 5 \(CAT\): a fourth showing within 250 puzzles of the third/), bad.problems.join('; '));
  assert.ok(has(/comes back after 1 puzzles/));
  assert.ok(has(/puzzle 7 \(CAT-S\): not a valid answer/));
  assert.ok(has(/puzzle 6 \(COW\): a picture does not carry the answer/));
  assert.ok(has(/puzzle 6 \(COW\): too hard for the opening/), 'the cat carries no "cow" at all');
  assert.strictEqual(bad.figures.ambiguous, 3);
  assert.ok(has(/3 ambiguous puzzles among the first 300/));
  assert.ok(has(/puzzle 4 \(CAT\): shares 4 pictures with puzzle 2 \(CAT\)/));
});

test('the audit finds shared pictures across answers and within a family, and a falling band', () => {
  const index = c.keywordIndex(PETS);
  const at = (w, pictures) => ({ w, pictures });
  const filler = (n, w, pictures) => Array.from({ length: n }, () => at(w, pictures));
  const { problems } = c.audit(
    [
      at('CAT', ['1f408', '1f431', '1f63a', '1f63c']),
      at('PET', ['1f408', '1f431', '1f63a', '1f404']), // three pictures of the CAT before
      ...filler(150, 'COW', ['1f404', '1f42e', '1f402', '1f403']),
      at('CATS', ['1f408', '1f431', '1f640', '1f63f']), // CAT again with two of its pictures
    ],
    PETS,
    index,
  );
  const has = (re) => problems.some((p) => re.test(p));
  assert.ok(has(/puzzle 2 \(PET\): shares 3 pictures with puzzle 1 \(CAT\)/), problems.slice(0, 5).join('; '));
  assert.ok(has(/puzzle 153 \(CATS\): shares 2 pictures with its earlier showing, puzzle 1 \(CAT\)/));
  // Band two (puzzles 201-) is shorter words than band one.
  const bands = c.audit([...filler(200, 'BOAT', ['1f6a2', '26f5', '1f6a4', '1f6f3']), ...filler(200, 'CAT', CATS)], PETS, index);
  assert.ok(bands.problems.some((p) => /puzzles 201-400: mean letters 3 falls from 4/.test(p)), bands.problems.slice(-3).join('; '));
});
test('variants in one puzzle are found', () => {
  const data = fixture({
    '\u{1F468}\u200D\u{1F373}': ['man_cook', 'cook'],
    '\u{1F469}\u200D\u{1F373}': ['woman_cook', 'cook'],
    '\u{1F372}': ['pot_of_food', 'cook'],
    '\u{1F373}': ['cooking', 'cook'],
    '\u{1F52A}': ['hocho', 'cook'],
  });
  const { problems } = c.audit([{ w: 'COOK', i: '1', pictures: ['1f468-200d-1f373', '1f469-200d-1f373', '1f372', '1f373'] }], data);
  assert.ok(problems.some((p) => /two pictures of one concept/.test(p)), problems.join('; '));
});

test('icon sets: names without variant numbers, grim or numbered icons left out, modifiers only when things', () => {
  const icon = { body: '<path d="M0 0h1v1z"/>' };
  const data = fixture({ '\u{1F697}': ['automobile', 'car'] });
  data.gameIcons = { width: 512, height: 512, icons: { 'car-key': icon, 'barbed-star': icon, 'broadsword': icon,
    'abstract-012': icon, 'skull-crossed-bones': icon, 'star': icon } };
  data.iconPark = { width: 48, height: 48, icons: { 'bread-one': icon, 'bread-two': icon } };
  const index = c.keywordIndex(data);
  const codes = index.pics.map((p) => p.code).filter((code) => code.includes('-') && !/^[0-9a-f-]+$/.test(code)).sort();
  assert.deepStrictEqual(codes, ['game-icons-barbed-star', 'game-icons-car-key', 'game-icons-star',
    'icon-park-bread-one', 'icon-park-bread-two']);
  const words = (code) => [...index.byCode.get(code).words.keys()].sort();
  assert.deepStrictEqual(words('icon-park-bread-one'), ['bread']);
  assert.ok(words('game-icons-car-key').includes('car'), 'a car is a thing a picture shows');
  assert.ok(!words('game-icons-barbed-star').includes('barbed'), '"barbed" only describes');
  // The two breads are one concept; the svg of an icon is its body in its own view box.
  assert.strictEqual(index.concept.get('icon-park-bread-one'), index.concept.get('icon-park-bread-two'));
  assert.match(c.cardSvg(data, 'icon-park-bread-one'), /viewBox="0 0 48 48"[^>]*><g color="#[0-9A-F]{6}"/);
});

test('icons carry the thing they draw: the head of the name, not its modifiers or the state it is in', () => {
  const icons = { icons: { 'fluffy-flame': {}, 'folder-close': {}, 'fish-bucket': {}, 'fish': {}, 'flame': {} } };
  const data = { lib: {}, cldr: {}, counts: new Map(), files: new Set(), gameIcons: icons };
  const index = c.keywordIndex(data);
  const words = (id) => index.byCode.get(`game-icons-${id}`).words;
  // "fluffy" names nothing drawn: the flame carries FLAME only.
  assert.ok(words('fluffy-flame').has('flame') && !words('fluffy-flame').has('fluffy'));
  // A folder with a closing badge is a folder.
  assert.ok(words('folder-close').has('folder') && !words('folder-close').has('close'));
  // A bucket of fish shows fish, faintly: below the fish itself.
  assert.ok(words('fish-bucket').get('fish') < words('fish').get('fish'));
  assert.ok(words('fish-bucket').get('bucket') > words('fish-bucket').get('fish'));
});

test('emoji that show their word as text, or fit only by their official name, carry none of it', () => {
  const data = fixture(
    { '\u{1F192}': ['cool_button', 'cool'], '\u{1F51D}': ['top_arrow', 'top', 'up'], '\u{1F202}': ['sa', 'service', 'japanese'], '\u{1F34E}': ['red_apple', 'apple'] },
    {
      '\u{1F192}': { default: ['cool', 'button'], tts: ['COOL button'] },
      '\u{1F51D}': { default: ['top', 'arrow', 'up'], tts: ['TOP arrow'] },
      '\u{1F202}': { default: ['service charge', 'japanese'], tts: ['Japanese “service charge” button'] },
      '\u{1F34E}': { default: ['apple', 'fruit'], tts: ['red apple'] },
    },
  );
  const byCode = new Map(c.pictures(data).map((p) => [p.code, p]));
  assert.ok(!byCode.get('1f192').words.has('cool') && byCode.get('1f192').words.has('button'));
  assert.ok(!byCode.get('1f51d').words.has('top') && byCode.get('1f51d').words.has('arrow'));
  assert.ok(!byCode.has('1f202'), 'the Japanese sign is no picture of SERVICE');
  assert.ok(byCode.get('1f34e').words.has('apple'));
});
