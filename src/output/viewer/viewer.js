// The viewer page: puts the map and the listing from the page's data into the page, and links
// them. Every text from the scenery goes in as textContent (never as markup); the listing's
// lines are unpacked a chunk at a time as they come into view, and only the lines in view are
// elements of the page.
'use strict';
(async () => {
  const LINE_HEIGHT = 16;  // pixels, as the style sheet's .listing-line
  const EXTRA_LINES = 30;  // drawn above and below the view
  const ZOOM_STEP = 1.25;
  const PAN_SHARE = 0.1;   // of the view, for an arrow key
  const RING_RADIUS = 12;  // pixels of the map
  const SVG_NS = 'http://www.w3.org/2000/svg';

  const data = JSON.parse(document.getElementById('viewer-data').textContent);
  // Packed texts: base64 of raw deflate.
  const unpackText = async (packed) => {
    const text = atob(packed);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).text();
  };
  const status = document.getElementById('status');
  document.title = 'Viewer: ' + data.name;
  document.getElementById('heading').textContent = data.name;

  // The map, parsed as an SVG document and moved into the page.
  const mapPane = document.getElementById('map-pane');
  const parsed = new DOMParser().parseFromString(await unpackText(data.svg), 'image/svg+xml');
  const svg = document.importNode(parsed.documentElement, true);
  mapPane.appendChild(svg);
  const plot = svg.querySelector('#plot');
  const marks = plot ? Array.from(plot.querySelectorAll('g[data-at]')) : [];
  const marksAt = new Map();
  for (const mark of marks) {
    const at = Number(mark.dataset.at);
    if (!marksAt.has(at)) marksAt.set(at, []);
    marksAt.get(at).push(mark);
  }

  // Pan and zoom: the view box of the whole map.
  const home = svg.viewBox.baseVal;
  const view = { x: home.x, y: home.y, width: home.width, height: home.height };
  const initial = { ...view };
  const showView = () => svg.setAttribute('viewBox', `${view.x} ${view.y} ${view.width} ${view.height}`);
  const pointOf = (event) => {
    const point = new DOMPoint(event.clientX, event.clientY);
    return point.matrixTransform(svg.getScreenCTM().inverse());
  };
  const zoom = (factor, centre) => {
    view.x = centre.x - (centre.x - view.x) / factor;
    view.y = centre.y - (centre.y - view.y) / factor;
    view.width /= factor;
    view.height /= factor;
    showView();
  };
  const centre = () => ({ x: view.x + view.width / 2, y: view.y + view.height / 2 });
  mapPane.addEventListener('wheel', (event) => {
    event.preventDefault();
    zoom(event.deltaY < 0 ? ZOOM_STEP : 1 / ZOOM_STEP, pointOf(event));
  }, { passive: false });
  let drag = null;
  mapPane.addEventListener('pointerdown', (event) => {
    drag = { start: pointOf(event), moved: false, id: event.pointerId };
  });
  mapPane.addEventListener('pointermove', (event) => {
    if (!drag) return;
    const now = pointOf(event);
    const dx = now.x - drag.start.x, dy = now.y - drag.start.y;
    if (!drag.moved && Math.hypot(dx, dy) < view.width / 200) return;
    if (!drag.moved) mapPane.setPointerCapture(drag.id);
    drag.moved = true;
    mapPane.classList.add('panning');
    view.x -= dx;
    view.y -= dy;
    showView();
  });
  const endDrag = () => {
    mapPane.classList.remove('panning');
    setTimeout(() => { drag = null; }, 0);
  };
  mapPane.addEventListener('pointerup', endDrag);
  mapPane.addEventListener('pointercancel', endDrag);
  mapPane.addEventListener('keydown', (event) => {
    const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
    if (step) {
      view.x += step[0] * view.width * PAN_SHARE;
      view.y += step[1] * view.height * PAN_SHARE;
      showView();
    } else if (event.key === '+' || event.key === '=') {
      zoom(ZOOM_STEP, centre());
    } else if (event.key === '-') {
      zoom(1 / ZOOM_STEP, centre());
    } else if (event.key === '0') {
      Object.assign(view, initial);
      showView();
    } else {
      return;
    }
    event.preventDefault();
  });

  // Rings around the marks of the record picked or pointed at.
  const rings = [];
  const ringMarks = (list) => {
    for (const ring of rings.splice(0)) ring.remove();
    if (!plot) return;
    const unitsPerPixel = plot.viewBox.baseVal.width / plot.width.baseVal.value;
    for (const mark of list) {
      // Round the mark's symbol, not its label or course ray.
      const box = (mark.querySelector('use, circle.dot, line.seg, rect.band') || mark).getBBox();
      const ring = document.createElementNS(SVG_NS, 'circle');
      ring.setAttribute('class', 'ring');
      ring.setAttribute('cx', box.x + box.width / 2);
      ring.setAttribute('cy', box.y + box.height / 2);
      ring.setAttribute('r', RING_RADIUS * unitsPerPixel);
      plot.appendChild(ring);
      rings.push(ring);
    }
  };

  // The listing: chunks of lines, unpacked when first needed.
  const pane = document.getElementById('listing-pane');
  const space = document.getElementById('listing-space');
  space.style.height = `${data.lines * LINE_HEIGHT}px`;
  // The listing's chunks, in a script element of their own: the page writes them as they fill.
  const chunks = JSON.parse(document.getElementById('viewer-chunks').textContent);
  const unpack = async (packed) => JSON.parse(await unpackText(packed));
  const load = (index) => {
    const chunk = chunks[index];
    if (!chunk.loading) {
      chunk.loading = unpack(chunk.packed).then((content) => {
        chunk.content = content;
        return content;
      });
    }
    return chunk.loading;
  };
  // The last index of a sorted list whose key is at most the value, or -1.
  const lastAtMost = (list, value, key) => {
    let low = 0, high = list.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (key(list[middle]) <= value) low = middle + 1; else high = middle;
    }
    return low - 1;
  };
  const chunkOfLine = (line) => lastAtMost(chunks, line, (chunk) => chunk.line);

  let picked = -1;  // the line of the record picked
  const pool = [];
  const render = () => {
    const first = Math.max(0, Math.floor(pane.scrollTop / LINE_HEIGHT) - EXTRA_LINES);
    const last = Math.min(data.lines, Math.ceil((pane.scrollTop + pane.clientHeight) / LINE_HEIGHT) + EXTRA_LINES);
    let used = 0;
    for (let line = first; line < last; ++line, ++used) {
      if (used === pool.length) {
        const element = document.createElement('div');
        element.className = 'listing-line';
        space.appendChild(element);
        pool.push(element);
      }
      const element = pool[used];
      const index = chunkOfLine(line);
      const chunk = chunks[index];
      element.hidden = false;
      element.style.top = `${line * LINE_HEIGHT}px`;
      element.dataset.line = line;
      element.classList.toggle('picked', line === picked);
      if (chunk.content) {
        element.textContent = chunk.content.lines[line - chunk.line];
      } else {
        element.textContent = '';
        load(index).then(render);
      }
    }
    for (; used < pool.length; ++used) pool[used].hidden = true;
    if (pool.some((element) => !element.hidden && element.textContent !== '')) {
      pane.dataset.shown = 'lines';
    }
  };
  let frame = 0;
  const renderSoon = () => {
    if (!frame) frame = requestAnimationFrame(() => { frame = 0; render(); });
  };
  pane.addEventListener('scroll', renderSoon);
  window.addEventListener('resize', renderSoon);

  // The record a line belongs to: the last record starting on it or before it in its chunk.
  const recordOfLine = (line) => {
    const chunk = chunks[chunkOfLine(line)];
    if (!chunk || !chunk.content) return undefined;
    const records = chunk.content.records;
    const at = lastAtMost(records, line - chunk.line, (record) => record[0]);
    return at < 0 ? undefined : records[at][1];
  };
  // The line of the record at the position, or of the last before it.
  const lineOfPosition = async (position) => {
    const index = lastAtMost(chunks, position, (chunk) => (chunk.from === undefined ? -Infinity : chunk.from));
    if (index < 0) return chunks.length ? 0 : -1;
    const content = await load(index);
    const at = lastAtMost(content.records, position, (record) => record[1]);
    return chunks[index].line + (at < 0 ? 0 : content.records[at][0]);
  };
  const showLine = (line) => {
    picked = line;
    const top = line * LINE_HEIGHT;
    if (top < pane.scrollTop || top + LINE_HEIGHT > pane.scrollTop + pane.clientHeight) {
      pane.scrollTop = Math.max(0, top - pane.clientHeight / 3);
    }
    render();
  };
  const goTo = async (position) => {
    const line = await lineOfPosition(position);
    if (line < 0) return;
    showLine(line);
    ringMarks(marksAt.get(recordOfLine(line)) || []);
  };

  // A click on a mark shows its record's line; a click that ends a pan does not.
  mapPane.addEventListener('click', (event) => {
    if (drag && drag.moved) return;
    const mark = event.target.closest('g[data-at]');
    if (mark) goTo(Number(mark.dataset.at));
  });
  // Pointing at a line rings its record's marks; a click picks it.
  space.addEventListener('mouseover', (event) => {
    const element = event.target.closest('.listing-line');
    if (element) ringMarks(marksAt.get(recordOfLine(Number(element.dataset.line))) || []);
  });
  space.addEventListener('click', (event) => {
    const element = event.target.closest('.listing-line');
    if (!element) return;
    picked = Number(element.dataset.line);
    render();
    ringMarks(marksAt.get(recordOfLine(picked)) || []);
  });

  // The type filter: the kinds the map holds.
  const filter = document.getElementById('type-filter');
  for (const kind of data.kinds) {
    const option = document.createElement('option');
    option.value = kind.class;
    option.textContent = `${kind.name}: ${kind.count}`;
    filter.appendChild(option);
  }
  const showCount = () => {
    const shown = marks.filter((mark) => !mark.classList.contains('filtered-out')).length;
    status.textContent = `${shown} of ${marks.length} marks shown`;
  };
  filter.addEventListener('change', () => {
    for (const mark of marks) {
      mark.classList.toggle('filtered-out', filter.value !== '' && !mark.classList.contains(filter.value));
    }
    showCount();
  });

  // The position box: "$4A" in hexadecimal, "1,234" or "1234" in decimal.
  const jump = document.getElementById('jump');
  const parsePosition = (text) => {
    const trimmed = text.trim().replace(/,/g, '');
    if (/^\$[0-9a-fA-F]+$/.test(trimmed)) return parseInt(trimmed.slice(1), 16);
    if (/^[0-9]+(\.[0-9]+)?$/.test(trimmed)) return Number(trimmed);
    return NaN;
  };
  document.getElementById('controls').addEventListener('submit', (event) => {
    event.preventDefault();
    const position = parsePosition(jump.value);
    if (Number.isNaN(position)) {
      status.textContent = `Not a position: ${jump.value}`;
      return;
    }
    goTo(position);
  });

  showCount();
  render();
})();
