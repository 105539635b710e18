#!/usr/bin/env node
'use strict';
// A picture of a stretch of the catalogue for people to look through (not part of the build):
//   node tools/catalogue-sheet.js [LEVELS_JSON] [FROM] [COUNT] [OUT_PNG]
// draws puzzles FROM+1 .. FROM+COUNT (default the first 50 of build/assets/levels.json) with
// their number, answer and four pictures on their cards as the game shows them, in two columns.
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const catalogue = require('./lib/catalogue');

const ROOT = path.resolve(__dirname, '..');
const [levels = path.join(ROOT, 'build/assets/levels.json'), from = '0', count = '50', out = path.join(ROOT, 'build/catalogue-sheet.png')] =
  process.argv.slice(2);
const puzzles = JSON.parse(fs.readFileSync(levels, 'utf8')).slice(Number(from), Number(from) + Number(count));
const data = catalogue.load();
// The asset build records which pictures it put on a dark card.
const paleDir = path.join(path.dirname(levels) + '.work', 'pale');
const pale = (code) => {
  try {
    return fs.readFileSync(path.join(paleDir, `${code}.txt`), 'utf8').startsWith('pale');
  } catch {
    return false;
  }
};
const esc = (t) => String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;');

const ROW = 124;
const COL = 800;
const perCol = Math.ceil(puzzles.length / 2);
const parts = puzzles.map((p, k) => {
  const x = Math.floor(k / perCol) * COL;
  const y = (k % perCol) * ROW;
  const pics = p.p.map((code, n) => {
    const svg = Buffer.from(catalogue.cardSvg(data, code, pale(code)));
    return `<image x="${x + 300 + n * 120}" y="${y + 6}" width="112" height="112" href="data:image/svg+xml;base64,${svg.toString('base64')}"/>`;
  });
  return `<rect x="${x}" y="${y}" width="${COL - 10}" height="${ROW - 4}" fill="${k % 2 ? '#f4f4f4' : '#fff'}"/>
<text x="${x + 8}" y="${y + 68}" font-family="Roboto" font-size="18" fill="#888">${Number(from) + k + 1}</text>
<text x="${x + 60}" y="${y + 70}" font-family="Roboto" font-weight="700" font-size="24" fill="#222">${esc(p.w)}</text>${pics.join('')}`;
});
const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${2 * COL}" height="${perCol * ROW}">
<rect width="100%" height="100%" fill="#fff"/>${parts.join('\n')}</svg>`;
execFileSync('rsvg-convert', ['-f', 'png', '-o', out], { input: svg, maxBuffer: 1 << 30 });
console.log(out);
