#!/usr/bin/env node
'use strict';
// Builds every game asset from assets-src/ into one output directory (see docs/assets.md).
//   node tools/build.js OUT_DIR [--jobs N] [--only stage,stage]
// Intermediate files and the stamp file live in OUT_DIR.work next to the output, so the
// output directory holds exactly what the game ships.
const fs = require('fs');
const path = require('path');
const os = require('os');
const { Runner, run, Progress } = require('./lib/runner');
const png = require('./lib/png');
const { pack } = require('./lib/packer');
const trim = require('./lib/trim');
const { writeSheetPlist } = require('./lib/plist');
const catalogue = require('./lib/catalogue');
const { reportHtml } = require('./lib/catalogue-report');
const { reviewFigures } = require('./lib/review');

const ROOT = path.resolve(__dirname, '..');
const SRC = path.join(ROOT, 'assets-src');

const VARIANTS = [
  { name: 'w800', scale: 1 },
  { name: 'w1600', scale: 2 },
];

// The application icon's sizes in the desktop's hicolor theme, in pixels.
const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];

const FONT_DIR = '/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF';
const FONTS = ['Roboto-Light.ttf', 'Roboto-Bold.ttf'];
const FONT_LICENCE = '/usr/share/doc/fonts-roboto-unhinted/copyright';

function parseArgs(argv) {
  const args = { out: null, jobs: os.availableParallelism ? os.availableParallelism() : os.cpus().length, only: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--jobs') args.jobs = Math.max(1, parseInt(argv[++i], 10) || 1);
    else if (a === '--only') args.only = new Set(argv[++i].split(','));
    else if (!args.out) args.out = path.resolve(a);
    else throw new Error(`unexpected argument ${a}`);
  }
  if (!args.out) args.out = path.join(ROOT, 'build', 'assets');
  return args;
}

function writeIfChanged(file, content) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  try {
    if (fs.readFileSync(file).equals(Buffer.from(content))) return false;
  } catch {
    /* missing: write it */
  }
  fs.writeFileSync(file, content);
  return true;
}

function svgSize(file) {
  const text = fs.readFileSync(file, 'utf8');
  const head = text.slice(0, text.indexOf('>', text.indexOf('<svg')) + 1);
  const w = /\swidth="(\d+)"/.exec(head);
  const h = /\sheight="(\d+)"/.exec(head);
  if (!w || !h) throw new Error(`${file}: the <svg> element needs whole-number width and height (design points)`);
  return { w: parseInt(w[1], 10), h: parseInt(h[1], 10) };
}

class Build {
  constructor(args) {
    this.out = args.out;
    this.work = args.out + '.work';
    this.args = args;
    this.r = new Runner(path.join(this.work, 'stamps.json'), args.jobs);
    this.atlas = JSON.parse(fs.readFileSync(path.join(SRC, 'ui', 'atlas.json'), 'utf8'));
  }

  async tools() {
    const versions = {};
    for (const [tool, flag] of [['rsvg-convert', '--version'], ['cwebp', '-version'], ['sox', '--version']]) {
      try {
        versions[tool] = (await run(tool, [flag])).toString().trim();
      } catch (e) {
        throw new Error(`${tool} is missing; run scripts/setup (${e.message})`);
      }
    }
    this.versions = versions;
  }

  async each(name, items, fn) {
    const p = new Progress(name, items.length);
    await Promise.all(items.map((item) => this.r.schedule(async () => p.tick(await fn(item)))));
    p.finish();
    this.r.save();
  }

  // Fonts, web pages, credits and licences: copied as they are.
  async copies() {
    const list = [];
    for (const f of FONTS) list.push([path.join(FONT_DIR, f), path.join(this.out, 'ttf', f)]);
    list.push([FONT_LICENCE, path.join(this.out, 'LICENSES', 'Roboto.txt')]);
    list.push([path.join(SRC, 'CREDITS.md'), path.join(this.out, 'CREDITS.md')]);
    list.push([path.join(SRC, 'LICENSES', 'CC-BY-4.0.txt'), path.join(this.out, 'LICENSES', 'Twemoji-graphics-CC-BY-4.0.txt')]);
    list.push([path.join(SRC, 'LICENSES', 'CC-BY-SA-4.0.txt'), path.join(this.out, 'LICENSES', 'OpenMoji-graphics-CC-BY-SA-4.0.txt')]);
    list.push([path.join(SRC, 'LICENSES', 'CC-BY-3.0.txt'), path.join(this.out, 'LICENSES', 'game-icons-CC-BY-3.0.txt')]);
    list.push([path.join(SRC, 'LICENSES', 'Apache-2.0.txt'), path.join(this.out, 'LICENSES', 'IconPark-Apache-2.0.txt')]);
    for (const f of fs.readdirSync(path.join(SRC, 'web')).sort()) {
      list.push([path.join(SRC, 'web', f), path.join(this.out, 'web', f)]);
    }
    await this.each('copies', list, ([from, to]) =>
      this.r.make(to, this.r.fileHash(from), async () => fs.copyFileSync(from, to)),
    );
  }

  async sounds() {
    const recipes = JSON.parse(fs.readFileSync(path.join(SRC, 'sounds', 'recipes.json'), 'utf8'));
    const names = Object.keys(recipes).filter((n) => !n.startsWith('_')).sort();
    await this.each('sounds', names, (name) => {
      const recipe = recipes[name];
      const out = path.join(this.out, 'sounds', `${name}.mp3`);
      return this.r.make(out, Runner.hash(recipe, this.versions.sox, 'mp3-v3'), async () => {
        const tmp = path.join(this.work, 'sounds');
        fs.mkdirSync(tmp, { recursive: true });
        const layers = [];
        for (const [i, layer] of recipe.layers.entries()) {
          const file = path.join(tmp, `${name}.${i}.wav`);
          const effects = layer.join(' : ').split(/\s+/).filter(Boolean);
          await run('sox', ['-R', '-n', '-r', '44100', '-c', '1', '-b', '16', file, ...effects]);
          layers.push(file);
        }
        const inputs = layers.length > 1 ? ['-m', ...layers] : layers;
        const post = (recipe.post || '').split(/\s+/).filter(Boolean);
        // Normalise each sound to its own peak level: none clips, taps stay soft.
        const peak = String(recipe.peak ?? -3);
        await run('sox', ['-R', '-V1', ...inputs, '-C', '128', '-r', '44100', '-c', '1', out, ...post, 'gain', '-n', peak]);
      });
    });
  }

  frameFile(variant, name) {
    return path.join(this.work, variant.name, 'frames', name.replace(/\.(png|webp)$/, '.png'));
  }

  uiNames() {
    const names = [...this.atlas.textures];
    for (const sheet of Object.values(this.atlas.sheets)) names.push(...sheet.frames);
    return names;
  }

  async renderUi() {
    const jobs = [];
    for (const v of VARIANTS) for (const name of this.uiNames()) jobs.push([v, name]);
    await this.each('ui render', jobs, ([v, name]) => {
      const svg = path.join(SRC, 'ui', name.replace(/\.(png|webp)$/, '.svg'));
      if (!fs.existsSync(svg)) throw new Error(`missing art source ${path.relative(ROOT, svg)}`);
      const scale = this.atlas.samePixels.includes(name) ? 1 : v.scale;
      const out = this.frameFile(v, name);
      return this.r.make(out, Runner.hash(this.r.fileHash(svg), scale, this.versions['rsvg-convert']), () =>
        run('rsvg-convert', ['-z', String(scale), '-f', 'png', '-o', out, svg]),
      );
    });
  }

  async textures() {
    const jobs = [];
    for (const v of VARIANTS) for (const name of this.atlas.textures) jobs.push([v, name]);
    await this.each('textures', jobs, ([v, name]) => {
      const from = this.frameFile(v, name);
      const to = path.join(this.out, v.name, name);
      if (name.endsWith('.webp')) {
        return this.r.make(to, Runner.hash(this.r.fileHash(from), this.versions.cwebp, 'q88'), () =>
          run('cwebp', ['-quiet', '-q', '88', '-m', '6', from, '-o', to]),
        );
      }
      return this.r.make(to, this.r.fileHash(from), async () => fs.copyFileSync(from, to));
    });
  }

  // Each sheet at both definitions at once: every frame is trimmed to the same rectangle (in points) at
  // 1x and 2x and packed once, so the 2x sheet is the 1x one at twice the size, frame for frame.
  async sheets() {
    const [small, large] = VARIANTS;
    if (large.scale !== 2 * small.scale) throw new Error('the sheets assume a 2x definition beside the 1x one');
    const untrimmed = new Set(this.atlas.untrimmed || []);
    const jobs = Object.entries(this.atlas.sheets);
    await this.each('sheets', jobs, ([sheet, def]) => {
      const inputs = VARIANTS.map((v) => def.frames.map((f) => this.r.fileHash(this.frameFile(v, f))));
      const outs = VARIANTS.flatMap((v) => [path.join(this.out, v.name, `${sheet}.plist`), path.join(this.out, v.name, def.texture)]);
      // The layout follows the packing and trimming code too: a change there rebuilds every sheet.
      const code = ['packer.js', 'trim.js', 'plist.js'].map((f) => this.r.fileHash(path.join(__dirname, 'lib', f)));
      const key = Runner.hash(def, inputs, [...untrimmed].sort(), code, this.versions.cwebp, 'sheet-v2');
      return this.r.make(outs, key, async () => {
        const frames = def.frames.map((name) => {
          const img = VARIANTS.map((v) => png.decode(fs.readFileSync(this.frameFile(v, name))));
          const whole = (i) => ({ x: 0, y: 0, w: img[i].width, h: img[i].height });
          const pair = untrimmed.has(name) ? null : trim.trimPair(img[0], img[1]);
          if (!pair && !untrimmed.has(name)) {
            throw new Error(`${name}: its 2x picture is not twice its 1x picture, so it cannot share a sheet layout`);
          }
          return { name, img, rects: pair ? [pair.small, pair.large] : [whole(0), whole(1)] };
        });
        // Laid out at 1x; the 2x sheet must stay within 2048 pixels too.
        const scaleUp = large.scale / small.scale;
        const layout = pack(frames.map((f) => ({ name: f.name, w: f.rects[0].w, h: f.rects[0].h })), 2 * small.scale, 2048 / scaleUp);
        for (const [i, v] of VARIANTS.entries()) {
          const k = v.scale / small.scale;
          const canvas = png.create(layout.width * k, layout.height * k);
          const rects = {};
          for (const f of frames) {
            const at = layout.rects[f.name];
            const rect = f.rects[i];
            const part = trim.crop(f.img[i], rect);
            png.blit(canvas, part, at.x * k, at.y * k);
            rects[f.name] = {
              x: at.x * k, y: at.y * k, w: rect.w, h: rect.h,
              offset: trim.trimOffset(rect, f.img[i].width, f.img[i].height),
              source: { w: f.img[i].width, h: f.img[i].height },
            };
          }
          const plistOut = path.join(this.out, v.name, `${sheet}.plist`);
          const texOut = path.join(this.out, v.name, def.texture);
          fs.mkdirSync(path.dirname(plistOut), { recursive: true });
          fs.writeFileSync(plistOut, writeSheetPlist(def.texture, { rects, width: canvas.width, height: canvas.height }));
          if (def.texture.endsWith('.webp')) {
            const tmp = path.join(this.work, v.name, `${sheet}.sheet.png`);
            fs.writeFileSync(tmp, png.encode(canvas));
            await run('cwebp', ['-quiet', '-lossless', '-z', '6', '-exact', tmp, '-o', texOut]);
          } else {
            fs.writeFileSync(texOut, png.encode(canvas));
          }
        }
      });
    });
  }

  async particles() {
    const dir = path.join(SRC, 'particles');
    const files = fs.readdirSync(dir).sort();
    await this.each('particles', files, (f) => {
      const from = path.join(dir, f);
      if (f.endsWith('.svg')) {
        const to = path.join(this.out, 'particles', f.replace(/\.svg$/, '.png'));
        return this.r.make(to, Runner.hash(this.r.fileHash(from), this.versions['rsvg-convert']), () =>
          run('rsvg-convert', ['-f', 'png', '-o', to, from]),
        );
      }
      const to = path.join(this.out, 'particles', f);
      return this.r.make(to, this.r.fileHash(from), async () => fs.copyFileSync(from, to));
    });
  }

  async catalogue() {
    const started = Date.now();
    const data = catalogue.load();
    const puzzles = catalogue.build(data);
    // The figures are counted again from the finished puzzles, apart from how they were chosen.
    const index = catalogue.keywordIndex(data);
    const { figures: f, problems } = catalogue.audit(puzzles, data, index);
    const report = path.join(path.dirname(this.out), 'catalogue-report.html');
    const imagesHref = path.relative(path.dirname(report), path.join(this.out, 'images')).split(path.sep).join('/');
    const reviewed = reviewFigures(puzzles, data.review);
    writeIfChanged(report, reportHtml(catalogue.describe(puzzles, data, index), f, imagesHref, reviewed));
    console.log(
      `  [catalogue] ${f.puzzles} puzzles, ${f.distinct} distinct answers in ${f.families} families (${f.shownOnce} shown once, ${f.repeated} repeated, ` +
        `at most ${f.maxShowings} times, ${f.closestRepeat} puzzles apart at the closest, ${f.lateShowings} fourth showings late in the game); ambiguous ${f.ambiguous} ` +
        `(${f.ambiguousEarly} in the first ${catalogue.CLEAR_COUNT}); variant pictures ${f.variants}; ` +
        `${f.sharedThree} puzzles sharing three pictures with an earlier one, ${f.familyShared} repeats sharing two with an earlier showing; ` +
        `${((Date.now() - started) / 1000).toFixed(1)} s`,
    );
    for (const b of f.bands) {
      console.log(`  [catalogue] puzzles ${b.from}-${b.to}: mean letters ${b.letters.toFixed(2)}, mean rarity ${b.rarity.toFixed(2)} (7 - Zipf), ${b.repeats} repeated answers, ${b.fresh} new, ${b.iconHeavy} with three or more icon-set pictures`);
    }
    console.log(
      `  [catalogue] review: ${reviewed.reviewed} of these puzzles reviewed blind (${reviewed.total} verdicts, ${reviewed.applied} keeping sets out); ` +
        reviewed.bands.map((b) => `${b.from}-${b.to} ${b.guessed}/${b.verdicts}`).join(', ') +
        `; unfair ${reviewed.unfair}; rivals ${reviewed.rivals.length}`,
    );
    console.log(
      `  [catalogue] review as made: ` + reviewed.recorded.map((b) => `${b.from}-${b.to} ${b.guessed}/${b.reviewed} guessed, ${b.unfair} unfair`).join('; ') +
        `; rivals ${reviewed.allRivals.join(' ') || 'none'}`,
    );
    console.log(`  [catalogue] pictures: ${Object.entries(f.sets).map(([k, v]) => `${k} ${v}`).join(', ')}`);
    console.log(`  [catalogue] first 20: ${puzzles.slice(0, 20).map((p) => p.w).join(' ')}`);
    console.log(`  [catalogue] report ${path.relative(ROOT, report)}`);
    if (problems.length) {
      throw new Error(`the catalogue falls short:\n    ${problems.slice(0, 20).join('\n    ')}`);
    }
    writeIfChanged(path.join(this.out, 'levels.json'), catalogue.levelsText(puzzles));

    const codes = [...new Set(puzzles.flatMap((p) => p.pictures))].sort();
    // How pale each picture is, measured on the picture alone: a pale one gets a dark card.
    const pale = new Map();
    const paleFile = (code) => path.join(this.work, 'pale', `${code}.txt`);
    await this.each('picture tones', codes, async (code) => {
      const svg = catalogue.pictureOnlySvg(data, code);
      const built = await this.r.make(paleFile(code), Runner.hash(svg, this.versions['rsvg-convert'], catalogue.isPale.toString(), 'pale-v1'), async () => {
        const img = png.decode(await run('rsvg-convert', ['-f', 'png'], { input: svg }));
        fs.writeFileSync(paleFile(code), catalogue.isPale(img) ? 'pale\n' : 'plain\n');
      });
      pale.set(code, fs.readFileSync(paleFile(code), 'utf8').startsWith('pale'));
      return built;
    });
    console.log(`  [catalogue] ${[...pale.values()].filter(Boolean).length} pale pictures on a dark card`);
    const card = (code) => catalogue.cardSvg(data, code, pale.get(code));
    const cardKey = (code) => Runner.hash(card(code), this.versions['rsvg-convert'], this.versions.cwebp, 'q86-sharp-yuv');
    const cardFile = (code) => path.join(this.work, 'cards', `${code}.webp`);
    await this.each('picture cards', codes, (code) =>
      this.r.make(cardFile(code), cardKey(code), async () => {
        const tmp = path.join(this.work, 'cards', `${code}.png`);
        await run('rsvg-convert', ['-f', 'png', '-o', tmp], { input: card(code) });
        await run('cwebp', ['-quiet', '-q', '86', '-sharp_yuv', '-m', '4', tmp, '-o', cardFile(code)]);
        fs.unlinkSync(tmp);
      }),
    );

    const copies = [];
    for (const p of puzzles) p.pictures.forEach((code, k) => copies.push([code, path.join(this.out, 'images', p.i, `${k + 1}.webp`)]));
    await this.each('puzzle pictures', copies, ([code, to]) =>
      this.r.make(to, cardKey(code), async () => fs.copyFileSync(cardFile(code), to)),
    );
    // Folders of puzzles that no longer exist would ship stale pictures.
    const keep = new Set(puzzles.map((p) => p.i));
    const imagesDir = path.join(this.out, 'images');
    for (const d of fs.readdirSync(imagesDir)) {
      if (!keep.has(d)) fs.rmSync(path.join(imagesDir, d), { recursive: true, force: true });
    }
  }

  // The desktop's application icon at the hicolor theme's sizes, and the scalable source itself;
  // installed under share/icons/, not with the game's assets.
  async icons() {
    const svg = path.join(SRC, 'icon', 'picturo.svg');
    const dir = path.join(this.out, 'icons', 'hicolor');
    const jobs = ICON_SIZES.map((s) => [s, path.join(dir, `${s}x${s}`, 'apps', 'picturo.png')]);
    await this.each('icons', jobs, ([s, out]) =>
      this.r.make(out, Runner.hash(this.r.fileHash(svg), s, this.versions['rsvg-convert']), async () => {
        fs.mkdirSync(path.dirname(out), { recursive: true });
        await run('rsvg-convert', ['-w', String(s), '-h', String(s), '-f', 'png', '-o', out, svg]);
      }),
    );
    const scalable = path.join(dir, 'scalable', 'apps', 'picturo.svg');
    await this.each('icons scalable', [scalable], (out) =>
      this.r.make(out, this.r.fileHash(svg), async () => {
        fs.mkdirSync(path.dirname(out), { recursive: true });
        fs.copyFileSync(svg, out);
      }),
    );
  }

  // Every frame and texture at w1600 on one labelled page, for people to look at.
  async contactSheet() {
    const v = VARIANTS[1];
    const names = this.uiNames();
    const inputs = names.map((n) => this.r.fileHash(this.frameFile(v, n)));
    const out = path.join(path.dirname(this.out), 'asset-contact-sheet-w1600.png');
    const built = await this.r.make(out, Runner.hash(inputs, 'contact-v1'), async () => {
      const cell = 360;
      const cols = 6;
      const rows = Math.ceil(names.length / cols);
      const parts = [];
      names.forEach((name, i) => {
        const file = this.frameFile(v, name);
        const img = png.decode(fs.readFileSync(file));
        const fit = Math.min(1, (cell - 20) / img.width, (cell - 70) / img.height);
        const w = Math.round(img.width * fit);
        const h = Math.round(img.height * fit);
        const x = (i % cols) * cell;
        const y = Math.floor(i / cols) * cell;
        const points = this.atlas.samePixels.includes(name) ? `${img.width}×${img.height} px` : `${img.width / 2}×${img.height / 2} pt`;
        parts.push(
          `<rect x="${x + 4}" y="${y + 4}" width="${cell - 8}" height="${cell - 8}" rx="10" fill="url(#chk)" stroke="#bbb"/>`,
          `<image x="${x + (cell - w) / 2}" y="${y + 10 + (cell - 70 - h) / 2}" width="${w}" height="${h}" href="data:image/png;base64,${fs.readFileSync(file).toString('base64')}"/>`,
          `<text x="${x + cell / 2}" y="${y + cell - 36}" font-family="Roboto" font-weight="700" font-size="20" text-anchor="middle" fill="#222">${name}</text>`,
          `<text x="${x + cell / 2}" y="${y + cell - 14}" font-family="Roboto" font-size="17" text-anchor="middle" fill="#555">${points}${fit < 1 ? ' (shrunk)' : ''}</text>`,
        );
      });
      const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${cols * cell}" height="${rows * cell}">
<defs><pattern id="chk" width="20" height="20" patternUnits="userSpaceOnUse"><rect width="20" height="20" fill="#e4e4e4"/><rect width="10" height="10" fill="#f6f6f6"/><rect x="10" y="10" width="10" height="10" fill="#f6f6f6"/></pattern></defs>
<rect width="100%" height="100%" fill="#fff"/>${parts.join('\n')}</svg>`;
      await run('rsvg-convert', ['-f', 'png', '-o', out], { input: svg });
    });
    console.log(`  [contact sheet] ${path.relative(ROOT, out)}${built ? '' : ' (up to date)'}`);
    this.r.save();
  }
}

let current = null;

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const started = Date.now();
  const b = (current = new Build(args));
  console.log(`build-assets: ${path.relative(ROOT, args.out) || args.out} with ${args.jobs} jobs`);
  await b.tools();
  const stages = [
    ['copies', () => b.copies()],
    ['sounds', () => b.sounds()],
    ['ui', async () => {
      await b.renderUi();
      await b.textures();
      await b.sheets();
      await b.contactSheet();
    }],
    ['particles', () => b.particles()],
    ['icons', () => b.icons()],
    ['catalogue', () => b.catalogue()],
  ];
  for (const [name, fn] of stages) {
    if (args.only && !args.only.has(name)) continue;
    await fn();
  }
  b.r.save();
  console.log(`build-assets: done in ${((Date.now() - started) / 1000).toFixed(1)} s`);
}

main().catch((e) => {
  // Keep what was finished, so the next run resumes instead of starting over.
  if (current) current.r.save();
  console.error(`build-assets: ${e.message}`);
  process.exit(1);
});
