// The input file as bytes, and what the page needs to know about them: the share link's
// percent-encoding, the text the editor shows, where the query's bytes stand in the editor, and
// which byte of the query a diagnostic's caret points at.
//
// The page runs the bytes it was given (by a link, an example, a file) unchanged, so that a line
// end, a byte-order mark or a byte that is not UTF-8 reaches the engine as it was; the editor's
// text is used only once it has been edited.

const utf8 = new TextEncoder();
// The byte-order mark is kept as a character, so that the editor's text encodes to the same bytes.
const lenient = new TextDecoder('utf-8', { ignoreBOM: true });
const strict = new TextDecoder('utf-8', { ignoreBOM: true, fatal: true });

export function encodeText(text) {
  return utf8.encode(text);
}

// The bytes as text; a sequence that is not UTF-8 becomes U+FFFD.
export function decodeText(bytes) {
  return lenient.decode(bytes);
}

// The bytes as text, or null when they are not UTF-8.
export function exactText(bytes) {
  try {
    return strict.decode(bytes);
  } catch {
    return null;
  }
}

const HEX = '0123456789ABCDEF';

function isUnreserved(byte) {
  return (
    (byte >= 0x30 && byte <= 0x39) || (byte >= 0x41 && byte <= 0x5a) ||
    (byte >= 0x61 && byte <= 0x7a) || byte === 0x2d || byte === 0x2e || byte === 0x5f ||
    byte === 0x7e
  );
}

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX.
export function percentEncode(bytes) {
  const parts = [];
  for (const byte of bytes) {
    parts.push(isUnreserved(byte) ? String.fromCharCode(byte) : '%' + HEX[byte >> 4] + HEX[byte & 15]);
  }
  return parts.join('');
}

function hexValue(code) {
  if (code >= 0x30 && code <= 0x39) return code - 0x30;
  if (code >= 0x41 && code <= 0x46) return code - 0x41 + 10;
  if (code >= 0x61 && code <= 0x66) return code - 0x61 + 10;
  return -1;
}

// The bytes a percent-encoded text stands for: %XX is the byte XX, any other character its
// UTF-8 bytes (a browser may leave characters of a typed link unencoded). A "%" without two hex
// digits after it is itself.
export function percentDecode(text) {
  const out = [];
  for (let i = 0; i < text.length; ) {
    const code = text.charCodeAt(i);
    if (code === 0x25 && i + 2 < text.length) {
      const high = hexValue(text.charCodeAt(i + 1));
      const low = hexValue(text.charCodeAt(i + 2));
      if (high >= 0 && low >= 0) {
        out.push(high * 16 + low);
        i += 3;
        continue;
      }
    }
    const char = String.fromCodePoint(text.codePointAt(i));
    for (const byte of utf8.encode(char)) out.push(byte);
    i += char.length;
  }
  return Uint8Array.from(out);
}

// The query of an input file as relalg reads it: the lines before the first empty line, joined
// with nothing between them, without a byte-order mark at the start. Lines end in LF or CR LF.
// Returns the query's bytes and, for each, its offset in the file.
export function queryBytes(bytes) {
  let start = 0;
  if (bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) start = 3;
  const query = [];
  const offsets = [];
  let lineStart = start;
  while (lineStart < bytes.length) {
    const feed = bytes.indexOf(0x0a, lineStart);
    const end = feed < 0 ? bytes.length : feed;
    const contentEnd = feed >= 0 && end > lineStart && bytes[end - 1] === 0x0d ? end - 1 : end;
    if (contentEnd === lineStart) break;  // the first empty line ends the query
    for (let i = lineStart; i < contentEnd; ++i) {
      query.push(bytes[i]);
      offsets.push(i);
    }
    if (feed < 0) break;
    lineStart = feed + 1;
  }
  return { bytes: Uint8Array.from(query), offsets };
}

// The editor's position of byte `offset` of the file, the editor holding decodeText(bytes) with
// its line ends made single line feeds.
export function editorPosition(bytes, offset) {
  const before = decodeText(bytes.subarray(0, offset));
  return before.replace(/\r\n?/g, '\n').length;
}

// The two lines relalg writes under a message that points into the query (see queryContext in
// the driver): the query, or a window of 60 bytes either side of the place, with control bytes
// shown as "?", and a caret under the place.
const WINDOW = 60;
function contextLines(query, position) {
  const from = position > WINDOW ? position - WINDOW : 0;
  const to = Math.min(query.length, position + WINDOW);
  const shown = [];
  if (from > 0) shown.push(0x2e, 0x2e, 0x2e);
  for (let i = from; i < to; ++i) shown.push(query[i] < 0x20 || query[i] === 0x7f ? 0x3f : query[i]);
  if (to < query.length) shown.push(0x2e, 0x2e, 0x2e);
  return { shown, caret: (from > 0 ? 3 : 0) + (position - from) };
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The messages of standard error with, for each that shows the query, the byte of the query it
// points at: [{kind: "error"|"warning"|"other", lines: [first, ...], position: number|null}].
// `stderr` and `query` are bytes.
export function diagnostics(stderr, query) {
  const lines = [];
  let start = 0;
  while (start < stderr.length) {
    let end = stderr.indexOf(0x0a, start);
    if (end < 0) end = stderr.length;
    lines.push(stderr.subarray(start, end));
    start = end + 1;
  }
  const found = [];
  for (let i = 0; i < lines.length; ++i) {
    const text = decodeText(lines[i]);
    const kind = /^relalg(-sql)?: error: /.test(text) ? 'error'
      : /^relalg(-sql)?: warning: /.test(text) ? 'warning' : 'other';
    const entry = { kind, lines: [text], position: null };
    const shown = lines[i + 1];
    const caretLine = lines[i + 2];
    if (kind !== 'other' && shown && caretLine && shown[0] === 0x20 && shown[1] === 0x20) {
      const caretText = decodeText(caretLine);
      if (/^ {2} *\^$/.test(caretText)) {
        entry.position = placeOf(query, shown.subarray(2), caretText.length - 3);
        entry.lines.push(decodeText(shown), caretText);
        i += 2;
      }
    }
    found.push(entry);
  }
  return found;
}

// The byte of the query whose context relalg shows as `shown` with the caret at `caret`, or
// null when none is.
function placeOf(query, shown, caret) {
  const fits = (position) => {
    if (position < 0 || position > query.length) return false;
    const lines = contextLines(query, position);
    return lines.caret === caret && sameBytes(lines.shown, shown);
  };
  if (fits(caret)) return caret;
  // A window: the place is 60 bytes past the window's start, which lies somewhere in the query.
  for (let position = WINDOW + 1; position <= query.length; ++position) {
    if (fits(position)) return position;
  }
  return null;
}
