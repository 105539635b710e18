#!/usr/bin/env node
'use strict';
// A picture of a stretch of the catalogue for people to look through (not part of the build):
//   node tools/catalogue-sheet.js [LEVELS_JSON] [FROM] [COUNT] [OUT_PNG]
// draws puzzles FROM+1 .. FROM+COUNT (default the first 50 of build/assets/levels.json) with
// their number, answer and four pictures, straight from the Twemoji files, in two columns.
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const ROOT = path.resolve(__dirname, '..');
const [levels = path.join(ROOT, 'build/assets/levels.json'), from = '0', count = '50', out = path.join(ROOT, 'build/catalogue-sheet.png')] =
  process.argv.slice(2);
const puzzles = JSON.parse(fs.readFileSync(levels, 'utf8')).slice(Number(from), Number(from) + Number(count));
const svgDir = path.join(__dirname, 'node_modules/@twemoji/svg');
const esc = (t) => String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;');

const ROW = 84;
const COL = 620;
const perCol = Math.ceil(puzzles.length / 2);
const parts = puzzles.map((p, k) => {
  const x = Math.floor(k / perCol) * COL;
  const y = (k % perCol) * ROW;
  const pics = p.p.map((code, n) => {
    const svg = fs.readFileSync(path.join(svgDir, `${code}.svg`));
    return `<image x="${x + 250 + n * 88}" y="${y + 6}" width="72" height="72" href="data:image/svg+xml;base64,${svg.toString('base64')}"/>`;
  });
  return `<rect x="${x}" y="${y}" width="${COL - 10}" height="${ROW - 4}" fill="${k % 2 ? '#f4f4f4' : '#fff'}"/>
<text x="${x + 8}" y="${y + 48}" font-family="Roboto" font-size="18" fill="#888">${Number(from) + k + 1}</text>
<text x="${x + 60}" y="${y + 50}" font-family="Roboto" font-weight="700" font-size="24" fill="#222">${esc(p.w)}</text>${pics.join('')}`;
});
const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${2 * COL}" height="${perCol * ROW}">
<rect width="100%" height="100%" fill="#fff"/>${parts.join('\n')}</svg>`;
execFileSync('rsvg-convert', ['-f', 'png', '-o', out], { input: svg });
console.log(out);
