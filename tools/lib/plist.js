'use strict';
// Property-list writers for sprite sheets and particle systems (Apple plist 1.0 XML).

function esc(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

const HEADER =
  '<?xml version="1.0" encoding="UTF-8"?>\n' +
  '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n' +
  '<plist version="1.0">\n';

function writeSheetPlist(textureName, layout) {
  const lines = [HEADER + '<dict>', '  <key>frames</key>', '  <dict>'];
  for (const name of Object.keys(layout.rects).sort()) {
    const r = layout.rects[name];
    lines.push(
      `    <key>${esc(name)}</key>`,
      '    <dict>',
      '      <key>frame</key>',
      `      <string>{{${r.x},${r.y}},{${r.w},${r.h}}}</string>`,
      '      <key>offset</key>',
      '      <string>{0,0}</string>',
      '      <key>rotated</key>',
      '      <false/>',
      '      <key>sourceSize</key>',
      `      <string>{${r.w},${r.h}}</string>`,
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
