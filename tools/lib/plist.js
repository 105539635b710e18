'use strict';
// Property-list writers for sprite sheets and particle systems (Apple plist 1.0 XML).

function esc(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

const HEADER =
  '<?xml version="1.0" encoding="UTF-8"?>\n' +
  '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n' +
  '<plist version="1.0">\n';

// A number as the engine's reader takes it: whole or with a fraction (offsets are often halves),
// never "-0".
function num(v) {
  if (!Number.isFinite(v)) throw new Error(`not a number: ${v}`);
  return String(v === 0 ? 0 : v);
}

// layout.rects: name → { x, y, w, h } where the frame's pixels are in the texture, with optional
// offset { x, y } (centre of the trimmed rect minus centre of the picture, y up) and source { w, h }
// (the untrimmed size); an untrimmed frame has neither.
function writeSheetPlist(textureName, layout) {
  const lines = [HEADER + '<dict>', '  <key>frames</key>', '  <dict>'];
  for (const name of Object.keys(layout.rects).sort()) {
    const r = layout.rects[name];
    const offset = r.offset || { x: 0, y: 0 };
    const source = r.source || { w: r.w, h: r.h };
    lines.push(
      `    <key>${esc(name)}</key>`,
      '    <dict>',
      '      <key>frame</key>',
      `      <string>{{${r.x},${r.y}},{${r.w},${r.h}}}</string>`,
      '      <key>offset</key>',
      `      <string>{${num(offset.x)},${num(offset.y)}}</string>`,
      '      <key>rotated</key>',
      '      <false/>',
      '      <key>sourceSize</key>',
      `      <string>{${source.w},${source.h}}</string>`,
      '    </dict>',
    );
  }
  lines.push(
    '  </dict>',
    '  <key>metadata</key>',
    '  <dict>',
    '    <key>format</key>',
    '    <integer>2</integer>',
    '    <key>textureFileName</key>',
    `    <string>${esc(textureName)}</string>`,
    '    <key>size</key>',
    `    <string>{${layout.width},${layout.height}}</string>`,
    '  </dict>',
    '</dict>',
    '</plist>',
    '',
  );
  return lines.join('\n');
}

module.exports = { writeSheetPlist };
