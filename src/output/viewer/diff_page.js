// The comparison's page: the two files' records side by side in the report's hunks, each change
// linked to its marks on the map both ways, and steps from change to change. The rows are put into
// the page a block at a time as they come near the view, so that a long comparison stays quick.
// Every text from the files goes in as textContent (never as markup).
'use strict';
(async () => {
  const LINE_HEIGHT = 16;   // pixels: the style sheet's height of a line of a row
  const BLOCK_ROWS = 200;   // rows put into the page at once
  const NEAR_VIEW = '1500px 0px';  // how near the view a block is put in
  // Each kind of row: the sign on each side, which reads without its colour.
  const SIGNS = {
    same: [' ', ' '], removed: ['-', ''], added: ['', '+'], changed: ['~', '~'],
    'moved-away': ['<', ''], 'moved-in': ['', '>'],
  };

  const data = JSON.parse(document.getElementById('diff-data').textContent);
  const blocks = await Promise.all(data.blocks.map(async (packed) => JSON.parse(await unpackText(packed))));
  const rows = blocks.flat();
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  document.title = `Comparison: ${data.old.name} and ${data.new.name}`;
  document.getElementById('heading').textContent = `${data.old.name} \u2192 ${data.new.name}`;
  document.getElementById('old-head').textContent = `OLD ${data.old.name} (${data.old.records} records)`;
  document.getElementById('new-head').textContent = `NEW ${data.new.name} (${data.new.records} records)`;

  // Per change, its rows; per mark key ("o" or "n" and the record's position), its row.
  const changeRows = [];
  const rowOfMark = new Map();
  const linesOf = (text) => (text ? text.split('\n').length : 1);
  rows.forEach((row, index) => {
    row.lines = Math.max(linesOf(row.o && row.o[1]), linesOf(row.n && row.n[1]), linesOf(row.t));
    if (row.c !== undefined) (changeRows[row.c] = changeRows[row.c] || []).push(index);
    for (const key of row.m || []) if (!rowOfMark.has(key)) rowOfMark.set(key, index);
  });

  // The blocks of rows: each an empty box of its height until it is near the view.
  const rowsElement = document.getElementById('rows');
  const pane = document.getElementById('diff-pane');
  const rowElements = new Array(rows.length);
  const picked = new Set();  // the rows picked
  const bytesControl = document.getElementById('bytes');
  let bytes = bytesControl.value;  // the byte column as shown: 'all', 'narrow' or 'none'
  const boxes = [];
  const fill = (box) => {
    if (box.filled) return;
    box.filled = true;
    for (let index = box.from; index < box.to; ++index) {
      const row = rows[index];
      const element = document.createElement('div');
      element.className = `row ${row.k}`;
      element.dataset.row = index;
      element.style.height = `${row.lines * LINE_HEIGHT}px`;
      if (row.c !== undefined) element.dataset.change = row.c;
      if (row.m) element.dataset.marks = row.m.join(' ');
      if (row.k === 'hunk' || row.k === 'note') {
        const text = document.createElement('div');
        text.className = 'text';
        text.textContent = row.k === 'note' ? `! ${row.t}` : row.t;
        element.appendChild(text);
      } else {
        SIGNS[row.k].forEach((sign, side) => {
          const record = side === 0 ? row.o : row.n;
          const half = document.createElement('div');
          half.className = `side ${side === 0 ? 'old' : 'new'}`;
          if (record) {
            const signElement = document.createElement('span');
            signElement.className = 'sign';
            signElement.textContent = sign;
            const text = document.createElement('span');
            text.className = 'text';
            text.textContent = record[1].split('\n')
              .map((line) => withBytes(line, bytes, data.descriptionColumn)).join('\n');
            // The whole line when pointed at: a side narrower than it cuts it off.
            half.title = record[1];
            half.append(signElement, text);
          }
          element.appendChild(half);
        });
      }
      if (picked.has(index)) element.classList.add('picked');
      rowElements[index] = element;
      box.element.appendChild(element);
    }
    box.element.style.height = '';
  };
  const observer = new IntersectionObserver((seen) => {
    for (const entry of seen) if (entry.isIntersecting) fill(entry.target.box);
  }, { root: pane, rootMargin: NEAR_VIEW });
  for (let from = 0; from < rows.length; from += BLOCK_ROWS) {
    const to = Math.min(rows.length, from + BLOCK_ROWS);
    const element = document.createElement('div');
    element.className = 'block';
    let lines = 0;
    for (let index = from; index < to; ++index) lines += rows[index].lines;
    element.style.height = `${lines * LINE_HEIGHT}px`;
    const box = { element, from, to, filled: false };
    element.box = box;
    boxes.push(box);
    rowsElement.appendChild(element);
    observer.observe(element);
  }
  // Another form of the byte column: the blocks put in are put in again.
  bytesControl.addEventListener('change', () => {
    bytes = bytesControl.value;
    for (const box of boxes) {
      if (!box.filled) continue;
      box.element.replaceChildren();
      box.filled = false;
      fill(box);
    }
  });
  const rowElement = (index) => {
    fill(boxes[Math.floor(index / BLOCK_ROWS)]);
    return rowElements[index];
  };

  // The map, parsed as an SVG document and moved into the page.
  const mapPane = document.getElementById('map-pane');
  const parsed = new DOMParser().parseFromString(await unpackText(data.svg), 'image/svg+xml');
  const svg = document.importNode(parsed.documentElement, true);
  mapPane.prepend(svg);
  // A mark's key: removed records and changed ones as they were are drawn from the old file.
  const keyOf = (mark) => {
    const old = mark.classList.contains('removed') || mark.classList.contains('changed-from');
    return `${old ? 'o' : 'n'}${Number(mark.dataset.at)}`;
  };
  const marksOfKey = new Map();
  let current = -1;  // the change picked

  // Picks rows: marks them, scrolls the first into the middle of the pane, rings their marks.
  const pickRows = (indexes, scroll) => {
    for (const index of picked) if (rowElements[index]) rowElements[index].classList.remove('picked');
    picked.clear();
    const keys = new Set();  // a changed record's row and its note name the same marks
    for (const index of indexes) {
      picked.add(index);
      rowElement(index).classList.add('picked');
      for (const key of rows[index].m || []) keys.add(key);
    }
    const marks = Array.from(keys).flatMap((key) => marksOfKey.get(key) || []);
    if (scroll && indexes.length > 0) rowElement(indexes[0]).scrollIntoView({ block: 'center' });
    map.reveal(marks);
    map.ring(marks);
  };
  const showChange = (change, scroll = true) => {
    current = change;
    status.textContent = `Change ${change + 1} of ${changeRows.length}`;
    message.textContent = '';
    pickRows(changeRows[change], scroll);
  };

  const map = new MapView({
    pane: mapPane,
    svg,
    kindNames: new Map(data.kinds.map((kind) => [kind.class, kind.name])),
    onPick: (mark) => {
      const index = rowOfMark.get(keyOf(mark));
      if (index === undefined) {
        message.textContent = mark.classList.length > 1 && data.shownChanges < data.changes
          ? 'This change is past the last one the page shows: the report has it'
          : 'This record is the same in both files';
      } else if (rows[index].c !== undefined) {
        showChange(rows[index].c);
      } else {
        message.textContent = '';
        pickRows([index], true);
      }
    },
    onHover: () => {},
  });
  for (const mark of map.marks) {
    const key = keyOf(mark);
    if (!marksOfKey.has(key)) marksOfKey.set(key, []);
    marksOfKey.get(key).push(mark);
  }

  // A click on a row picks its change, or the record alone.
  rowsElement.addEventListener('click', (event) => {
    const element = event.target.closest('.row');
    if (!element) return;
    const index = Number(element.dataset.row);
    if (rows[index].c !== undefined) showChange(rows[index].c, false);
    else pickRows([index], false);
  });
  const step = (by) => {
    if (changeRows.length === 0) return;
    showChange(current < 0 ? (by > 0 ? 0 : changeRows.length - 1)
      : Math.min(changeRows.length - 1, Math.max(0, current + by)));
  };
  document.getElementById('next').addEventListener('click', () => step(1));
  document.getElementById('previous').addEventListener('click', () => step(-1));
  document.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.target.closest('input, select')) return;
    const by = { n: 1, j: 1, p: -1, k: -1 }[event.key];
    if (by === undefined) return;
    step(by);
    event.preventDefault();
  });

  status.textContent = changeRows.length === 0 ? 'The records are the same'
    : `${data.changes} changes`;
  if (data.shownChanges < data.changes) {
    message.textContent = `The page shows the first ${data.shownChanges} of ${data.changes} changes `
      + `(${data.mostLines} lines at most): the report has them all`;
  }
})();
