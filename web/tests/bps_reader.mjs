// The tests' own reader of BPS patches, written from the format alone (no
// code of the program's patch room): every check an applier makes, then
// the target.  readBps(patch, source) → {sourceSize, targetSize, metadata,
// target} or throws an Error that says what is wrong.

const kTable = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

export function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) c = kTable[(c ^ bytes[i]) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function u32le(bytes, at) {
  return (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)) >>> 0;
}

export function readBps(patch, source) {
  if (patch.length < 4 + 3 + 12) throw new Error("too short for a BPS patch");
  if (String.fromCharCode(...patch.slice(0, 4)) !== "BPS1") throw new Error("no BPS1 magic");
  const end = patch.length - 12;
  if (crc32(patch.subarray(0, patch.length - 4)) !== u32le(patch, patch.length - 4)) {
    throw new Error("the patch's own CRC32 does not fit");
  }
  let at = 4;
  const number = () => {
    let data = 0, shift = 1;
    for (;;) {
      if (at >= end) throw new Error("the patch ends inside a number");
      const x = patch[at++];
      data += (x & 0x7f) * shift;
      if (x & 0x80) break;
      shift *= 128;
      data += shift;
      if (data > 0xffffffff) throw new Error("a number too large");
    }
    return data;
  };
  const sourceSize = number();
  const targetSize = number();
  const metadataSize = number();
  if (at + metadataSize > end) throw new Error("the metadata runs past the actions");
  const metadata = new TextDecoder().decode(patch.subarray(at, at + metadataSize));
  at += metadataSize;
  if (source.length !== sourceSize) throw new Error(`the source holds ${source.length} bytes, the patch needs ${sourceSize}`);
  if (crc32(source) !== u32le(patch, end)) throw new Error("the source's CRC32 does not fit");
  const target = new Uint8Array(targetSize);
  let out = 0, sourceCursor = 0, targetCursor = 0;
  const actions = {sourceRead: 0, targetRead: 0, sourceCopy: 0, targetCopy: 0};
  while (at < end) {
    const n = number();
    const command = n % 4;
    const length = Math.floor(n / 4) + 1;
    if (out + length > targetSize) throw new Error("an action makes more than the target");
    if (command === 0) {
      if (out + length > sourceSize) throw new Error("a SourceRead past the source");
      target.set(source.subarray(out, out + length), out);
      actions.sourceRead++;
    } else if (command === 1) {
      if (at + length > end) throw new Error("a TargetRead into the checks");
      target.set(patch.subarray(at, at + length), out);
      at += length;
      actions.targetRead++;
    } else {
      const d = number();
      const move = Math.floor(d / 2) * (d % 2 ? -1 : 1);
      if (command === 2) {
        sourceCursor += move;
        if (sourceCursor < 0 || sourceCursor + length > sourceSize) throw new Error("a SourceCopy outside the source");
        target.set(source.subarray(sourceCursor, sourceCursor + length), out);
        sourceCursor += length;
        actions.sourceCopy++;
      } else {
        targetCursor += move;
        if (targetCursor < 0 || targetCursor >= out) throw new Error("a TargetCopy outside what is made");
        for (let i = 0; i < length; ++i) target[out + i] = target[targetCursor++];
        actions.targetCopy++;
      }
    }
    out += length;
  }
  if (out !== targetSize) throw new Error("the actions end before the target is made");
  if (crc32(target) !== u32le(patch, end + 4)) throw new Error("the target's CRC32 does not fit");
  return {sourceSize, targetSize, metadata, target, actions};
}
