'use strict';
// build/catalogue-report.html: every puzzle in play order with its four pictures, answer,
// difficulty score and the answers that come close, for a person to read through.
const path = require('path');

const esc = (t) => String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// `rows` come from catalogue.describe; `imagesHref` is where images/ is seen from the report.
function reportHtml(rows, figures, imagesHref, review = null) {
  const lines = rows.map((r, k) => {
    const pics = r.pictures
      .map((code, n) => `<figure><img src="${esc(`${imagesHref}/${r.i}/${n + 1}.webp`)}" width="96" height="96" alt="${esc(code)}">` +
        `<figcaption>${esc(r.names[n])}<br><b>${r.strengths[n].toFixed(2)}</b></figcaption></figure>`)
      .join('');
    const notes = [];
    if (r.showing > 1) notes.push(`showing ${r.showing}`);
    if (r.ambiguous.length) notes.push(`<span class="amb">ambiguous: ${esc(r.ambiguous.join(', '))}</span>`);
    if (r.nearMisses.length) notes.push(`near miss: ${esc(r.nearMisses.join(', '))}`);
    return `<tr${k % 10 === 9 ? ' class="ten"' : ''}><td class="n">${k + 1}</td><td class="w">${esc(r.w)}</td><td>${pics}</td>` +
      `<td class="s">${r.score.toFixed(1)}<br><small>zipf ${r.zipf.toFixed(1)}</small></td><td class="notes">${notes.join('<br>')}</td></tr>`;
  });
  const figs = Object.entries(figures)
    .filter(([k]) => k !== 'bands' && k !== 'sets' && k !== 'showings')
    .map(([k, v]) => `<li>${esc(k)}: <b>${esc(v)}</b></li>`)
    .join('');
  const sets = Object.entries(figures.sets || {}).map(([k, v]) => `${esc(k)} <b>${v}</b>`).join(', ');
  const bands = (figures.bands || [])
    .map((b) => `<tr><td>${b.from}–${b.to}</td><td>${b.letters.toFixed(2)}</td><td>${b.rarity.toFixed(2)}</td><td>${b.repeats}</td><td>${b.fresh}</td><td>${b.iconHeavy}</td></tr>`)
    .join('');
  // The editorial review: blind guesses right per band, unfair verdicts and rivals named.
  const reviewRows = review
    ? review.bands
        .map((b) => `<tr><td>${b.from}–${b.to}</td><td>${b.reviewed}</td><td>${b.verdicts}</td><td>${b.verdicts ? `${b.guessed} (${Math.round((100 * b.guessed) / b.verdicts)} %)` : '–'}</td><td>${b.unfair}</td></tr>`)
        .join('')
    : '';
  const reviewHtml = review
    ? `<h2>Review</h2><p>${review.reviewed} puzzles of this catalogue reviewed blind; ${review.total} verdicts in all, ${review.applied} of them keeping a set out (unfair or with a rival). Unfair: <b>${review.unfair}</b>. Rivals: ${esc(review.rivals.join(', ') || 'none')}.</p>
<table class="bands"><tr><th>puzzles</th><th>reviewed</th><th>verdicts</th><th>guessed blind</th><th>unfair</th></tr>${reviewRows}</table>
<p>The review as it was made (by where each puzzle stood then; the sets it judged unfair or gave a rival are out of this catalogue). Rivals named: ${esc(review.allRivals.join(', ') || 'none')}.</p>
<table class="bands"><tr><th>puzzles</th><th>verdicts</th><th>guessed blind</th><th>unfair</th><th>rivals</th></tr>${review.recorded
        .map((b) => `<tr><td>${b.from}–${b.to}</td><td>${b.reviewed}</td><td>${b.reviewed ? `${b.guessed} (${Math.round((100 * b.guessed) / b.reviewed)} %)` : '–'}</td><td>${b.unfair}</td><td>${b.rivals}</td></tr>`)
        .join('')}</table>`
    : '';
  return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Catalogue report</title>
<style>
body{font-family:Roboto,sans-serif;margin:16px;color:#222}
table{border-collapse:collapse}td{border-bottom:1px solid #ddd;padding:4px 8px;vertical-align:middle}
tr.ten td{border-bottom:2px solid #888}
td.n{color:#888;text-align:right}td.w{font-weight:700;font-size:20px;letter-spacing:1px;min-width:150px}
td.s{text-align:right}table.bands td,table.bands th{padding:2px 12px;text-align:right}td.notes{font-size:13px;max-width:260px}
figure{display:inline-block;margin:0 4px;width:104px;text-align:center;vertical-align:top}
figcaption{font-size:11px;color:#555;overflow-wrap:anywhere}
.amb{color:#b00;font-weight:700}ul{columns:3}
</style></head><body>
<h1>Catalogue report</h1>
<p>Puzzles in play order. Score: letters, +2.5 for two words, 1.5 per Zipf point of word frequency
below 5.5, 4 × (1 − mean picture strength), 4 × (1 − weakest strength), 0.75 per picture whose
name lacks the word, +8 with a rival, and a cost per earlier showing of the word (<code>difficulty()</code> in
<code>tools/lib/catalogue.js</code>). A strength is
how the picture carries the word: 1 its name, 0.85 a word of its name, 0.45–0.85 a keyword (one-colour
icons a tenth less). A near miss is another answer of the same length that three of the four
pictures carry.</p>
<ul>${figs}</ul>
<p>Distinct pictures by set: ${sets}. Answer families by showings: ${Object.entries(figures.showings || {}).map(([n, v]) => `${v} shown ${n} ×`).join(", ")}.</p>
<table class="bands"><tr><th>puzzles</th><th>mean letters</th><th>mean rarity (7 − Zipf)</th><th>repeated answers</th><th>new answers</th><th>with ≥3 icon-set pictures</th></tr>${bands}</table>
${reviewHtml}
<table>
${lines.join('\n')}
</table></body></html>
`;
}

module.exports = { reportHtml };
