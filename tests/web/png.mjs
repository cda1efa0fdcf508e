// Reads 8-bit PNG files (grey, grey+alpha, RGB, RGBA; not interlaced: what the game writes) into
// RGBA pixels, and compares two pictures within a tolerance, for the web tests.
import { inflateSync } from "node:zlib";

export function decodePng(bytes) {
  const signature = "89504e470d0a1a0a";
  if (bytes.subarray(0, 8).toString("hex") !== signature) throw new Error("not a PNG");
  let at = 8, width = 0, height = 0, depth = 0, type = 0, interlace = 0, ended = false;
  const data = [];
  while (at + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (body.length !== length) throw new Error("cut short in " + kind);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      depth = body[8]; type = body[9]; interlace = body[12];
    } else if (kind === "IDAT") data.push(body);
    else if (kind === "IEND") { ended = true; break; }
    at += 12 + length;
  }
  if (!ended) throw new Error("no IEND: the file is cut short");
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[type];
  if (depth !== 8 || !channels || interlace) throw new Error("unsupported PNG (depth " + depth + ", type " + type + ")");
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error("too little pixel data");
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0, b = up[i], c = i >= channels ? up[i - channels] : 0;
      let p = line[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error("bad filter " + filter);
      out[i] = p & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const s = rows.subarray(i * channels, (i + 1) * channels);
    const grey = channels <= 2;
    rgba[i * 4] = s[0];
    rgba[i * 4 + 1] = grey ? s[0] : s[1];
    rgba[i * 4 + 2] = grey ? s[0] : s[2];
    rgba[i * 4 + 3] = channels === 2 ? s[1] : channels === 4 ? s[3] : 255;
  }
  return { width, height, rgba };
}

// How far two pictures of one size are apart: the mean difference of a channel (0..255), and the
// share of pixels where some channel differs by more than `far`.
export function comparePictures(a, b, far = 48) {
  if (a.width !== b.width || a.height !== b.height)
    return { sameSize: false, mean: Infinity, farShare: 1 };
  let total = 0, farPixels = 0;
  const pixels = a.width * a.height;
  for (let i = 0; i < pixels; ++i) {
    let worst = 0;
    for (let c = 0; c < 4; ++c) {
      const d = Math.abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]);
      total += d;
      if (d > worst) worst = d;
    }
    if (worst > far) ++farPixels;
  }
  return { sameSize: true, mean: total / (pixels * 4), farShare: farPixels / pixels };
}
