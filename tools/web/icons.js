// The game's icons, drawn here at build time (nothing is fetched): three runners of growing age
// on an orange road, on the page's night blue. `draw(size, { fullBleed, inset })` gives RGBA
// pixels: full-bleed icons (maskable, touch) fill the square, the others are a rounded tile with
// clear corners; `inset` shrinks the picture into a maskable icon's safe circle.
'use strict';
const { encode } = require('./png.js');

const NIGHT = [0x1b, 0x24, 0x33], ROAD = [0xff, 0xb0, 0x20], LINE = [0xff, 0xe0, 0x90], SKIN = [0xf4, 0xf1, 0xe8];
const SHIRTS = [[0x4c, 0xc9, 0xf0], [0x6b, 0xd4, 0x6b], [0xe5, 0x48, 0x4d]];

// Signed distances in the unit square (negative inside).
const circle = (cx, cy, r) => (x, y) => Math.hypot(x - cx, y - cy) - r;
function capsule(x0, y0, x1, y1, r) {
  return (x, y) => {
    const dx = x1 - x0, dy = y1 - y0, t = Math.max(0, Math.min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)));
    return Math.hypot(x - x0 - dx * t, y - y0 - dy * t) - r;
  };
}
function roundedSquare(r) {
  return (x, y) => {
    const qx = Math.abs(x - 0.5) - 0.5 + r, qy = Math.abs(y - 0.5) - 0.5 + r;
    return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
  };
}
// The road narrows towards the horizon: inside when between its two edges and below the top.
function road(top, halfTop, halfBottom) {
  return (x, y) => {
    const t = (y - top) / (1 - top), half = halfTop + (halfBottom - halfTop) * t;
    return Math.max(Math.abs(x - 0.5) - half, top - y);
  };
}

// A runner standing at (x, baseline), `h` tall: head, body and two legs.
function runner(x, base, h, shirt) {
  const head = h * 0.17;
  return [
    [capsule(x - h * 0.07, base - h * 0.30, x - h * 0.12, base - h * 0.02, h * 0.06), SKIN],
    [capsule(x + h * 0.07, base - h * 0.30, x + h * 0.14, base - h * 0.04, h * 0.06), SKIN],
    [capsule(x, base - h * 0.62, x, base - h * 0.34, h * 0.13), shirt],
    [circle(x, base - h + head, head), SKIN],
  ];
}

function picture() {
  return [
    [road(0.34, 0.05, 0.36), ROAD],
    [capsule(0.5, 0.46, 0.5, 0.52, 0.012), LINE],
    [capsule(0.5, 0.62, 0.5, 0.71, 0.016), LINE],
    [capsule(0.5, 0.82, 0.5, 0.95, 0.02), LINE],
    ...runner(0.27, 0.86, 0.26, SHIRTS[0]),
    ...runner(0.5, 0.80, 0.40, SHIRTS[1]),
    ...runner(0.73, 0.74, 0.52, SHIRTS[2]),
  ];
}

function draw(size, { fullBleed = false, inset = 1 } = {}) {
  const layers = picture(), tile = fullBleed ? null : roundedSquare(0.2);
  const out = new Uint8Array(size * size * 4), S = 4;  // 4×4 samples a pixel
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < S; ++sy) {
        for (let sx = 0; sx < S; ++sx) {
          const ux = (px + (sx + 0.5) / S) / size, uy = (py + (sy + 0.5) / S) / size;
          if (tile && tile(ux, uy) > 0) continue;
          // The picture, scaled about the centre into the safe area.
          const x = (ux - 0.5) / inset + 0.5, y = (uy - 0.5) / inset + 0.5;
          let c = NIGHT;
          for (const [shape, colour] of layers) if (shape(x, y) <= 0) c = colour;
          r += c[0]; g += c[1]; b += c[2]; a += 255;
        }
      }
      const n = S * S, o = (py * size + px) * 4, cover = a / n;
      // Colour averaged over the covered samples only, so edges do not darken.
      const k = a > 0 ? 255 / a : 0;
      out[o] = Math.round(r * k); out[o + 1] = Math.round(g * k); out[o + 2] = Math.round(b * k); out[o + 3] = Math.round(cover);
    }
  }
  return out;
}

const png = (size, options) => encode(size, size, draw(size, options));

// A .ico file holding PNG pictures (every current browser reads them).
function ico(sizes) {
  const images = sizes.map((s) => png(s));
  const head = Buffer.alloc(6 + 16 * images.length);
  head.writeUInt16LE(0, 0);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(images.length, 4);
  let offset = head.length;
  images.forEach((img, i) => {
    const e = 6 + 16 * i, s = sizes[i];
    head[e] = s >= 256 ? 0 : s;
    head[e + 1] = s >= 256 ? 0 : s;
    head.writeUInt16LE(1, e + 4);
    head.writeUInt16LE(32, e + 6);
    head.writeUInt32LE(img.length, e + 8);
    head.writeUInt32LE(offset, e + 12);
    offset += img.length;
  });
  return Buffer.concat([head, ...images]);
}

// Every icon the page and its manifest name, by file name.
function allIcons() {
  return {
    'icon-192.png': png(192),
    'icon-512.png': png(512),
    'icon-maskable-512.png': png(512, { fullBleed: true, inset: 0.78 }),
    'apple-touch-icon.png': png(180, { fullBleed: true, inset: 0.9 }),
    'favicon-32.png': png(32),
    'favicon.ico': ico([16, 32]),
  };
}

module.exports = { draw, allIcons };
