// The tree of calls: the operator calls of a run (see the engine's call_recorder.h) drawn as an
// SVG picture, the outermost call at the top, the tables a call reads below it. Each call shows
// its result's name and call, the rows of its sources and of its result, and its time; a click on
// it calls onSelect with the call.

const SVG = 'http://www.w3.org/2000/svg';
const BOX_WIDTH = 210;
const BOX_HEIGHT = 58;
const LEAF_HEIGHT = 34;
const GAP_X = 18;
const GAP_Y = 36;
const CHAR_WIDTH = 7.2;  // of the 12px monospace font the boxes use

function count(n) {
  return n.toLocaleString('en-US');
}

function rowsText(n) {
  return n === 1 ? '1 row' : `${count(n)} rows`;
}

function fit(text, width) {
  const room = Math.floor((width - 16) / CHAR_WIDTH);
  return text.length <= room ? text : text.slice(0, Math.max(0, room - 1)) + '…';
}

// The calls nested as they are in the query: a call's children are the calls inside its
// parentheses. Calls come in the order they ran, inner calls first, so the calls inside one are
// the last unclaimed ones before it. A call's sources are matched with its inner calls in order;
// a source that the next inner call did not make is a table read by name, and becomes a leaf.
export function nestCalls(calls) {
  const open = [];
  for (const call of calls) {
    const inner = [];
    while (open.length > 0) {
      const last = open[open.length - 1];
      if (last.call.from > call.from && last.call.to < call.to) inner.unshift(open.pop());
      else break;
    }
    const children = [];
    const unclaimed = [...inner];
    for (const source of call.sources) {
      const next = unclaimed[0];
      if (next && next.call.returned && next.call.result === source.name) {
        children.push(unclaimed.shift());
      } else {
        children.push({ table: source.name, rows: source.rows, children: [] });
      }
    }
    children.push(...unclaimed);
    open.push({ call, children });
  }
  return open;
}

function element(name, attributes, parent) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (parent) parent.appendChild(node);
  return node;
}

function text(parent, x, y, content, className) {
  const node = element('text', { x, y, class: className }, parent);
  node.textContent = content;
  return node;
}

// Places the nodes: leaves side by side from the left, each parent centred over its children.
function layout(roots) {
  let nextX = 0;
  let depth = 0;
  const place = (node, level) => {
    node.level = level;
    depth = Math.max(depth, level);
    if (node.children.length === 0) {
      node.x = nextX;
      nextX += BOX_WIDTH + GAP_X;
    } else {
      for (const child of node.children) place(child, level + 1);
      node.x = (node.children[0].x + node.children[node.children.length - 1].x) / 2;
    }
  };
  for (const root of roots) place(root, 0);
  return { width: Math.max(nextX - GAP_X, BOX_WIDTH), height: (depth + 1) * (BOX_HEIGHT + GAP_Y) - GAP_Y };
}

function callLines(call) {
  const head = call.returned ? `${call.result} = ${call.keyword}` : `${call.keyword} (failed)`;
  const rowsIn = call.sources.map((s, i) => {
    const n = s.rows === null ? '?' : count(s.rows);
    return (i > 0 ? call.sign : '') + n;
  }).join('');
  const flow = call.returned
    ? `${rowsIn}${call.sources.length ? ' → ' : ''}${rowsText(call.rows)}  ${call.ms.toFixed(1)} ms`
    : `${rowsIn} rows in`;
  return [head, `${call.keyword}(${call.arguments})`, flow];
}

// Draws the tree into `svg` (emptied first) and returns the drawn calls' groups.
export function drawTree(svg, calls, onSelect) {
  svg.replaceChildren();
  const roots = nestCalls(calls);
  if (roots.length === 0) {
    svg.setAttribute('width', 0);
    svg.setAttribute('height', 0);
    return [];
  }
  const { width, height } = layout(roots);
  const margin = 8;
  svg.setAttribute('width', width + 2 * margin);
  svg.setAttribute('height', height + 2 * margin);
  svg.setAttribute('viewBox', `${-margin} ${-margin} ${width + 2 * margin} ${height + 2 * margin}`);
  const edges = element('g', { class: 'edges' }, svg);
  const nodes = element('g', { class: 'nodes' }, svg);
  const groups = [];
  const y = (node) => node.level * (BOX_HEIGHT + GAP_Y);
  const draw = (node) => {
    const left = node.x;
    const top = y(node);
    for (const child of node.children) {
      element('path', {
        d: `M${left + BOX_WIDTH / 2},${top + BOX_HEIGHT} V${top + BOX_HEIGHT + GAP_Y / 2} ` +
          `H${child.x + BOX_WIDTH / 2} V${y(child)}`,
      }, edges);
      draw(child);
    }
    if (node.table !== undefined) {
      const group = element('g', { class: 'table', transform: `translate(${left},${top})` }, nodes);
      element('rect', { width: BOX_WIDTH, height: LEAF_HEIGHT, rx: 14 }, group);
      const rows = node.rows === null ? 'no such table' : rowsText(node.rows);
      text(group, 10, 21, fit(`${node.table}  ${rows}`, BOX_WIDTH), 'leaf');
      element('title', {}, group).textContent = `${node.table}: ${rows}`;
      return;
    }
    const call = node.call;
    const group = element('g', {
      class: call.returned ? 'call' : 'call failed',
      transform: `translate(${left},${top})`,
      tabindex: 0,
      role: 'button',
      'data-result': call.returned ? call.result : '',
    }, nodes);
    element('rect', { width: BOX_WIDTH, height: BOX_HEIGHT, rx: 6 }, group);
    const [head, body, flow] = callLines(call);
    text(group, 8, 17, fit(head, BOX_WIDTH), 'head');
    text(group, 8, 33, fit(body, BOX_WIDTH), 'body');
    text(group, 8, 49, fit(flow, BOX_WIDTH), 'flow');
    element('title', {}, group).textContent = `${head}\n${body}\n${flow}`;
    const choose = () => {
      for (const other of groups) other.classList.remove('chosen');
      group.classList.add('chosen');
      onSelect(call);
    };
    group.addEventListener('click', choose);
    group.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        choose();
      }
    });
    groups.push(group);
  };
  for (const root of roots) draw(root);
  return groups;
}
