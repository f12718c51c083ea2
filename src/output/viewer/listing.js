// The listing pane: the lines of the listing in chunks unpacked when first needed, and only the
// lines in view drawn, in a window that stays at the top of the pane. The pane's scroll range is
// at most `heightCap` pixels (a browser draws no taller element), and its scroll position maps
// onto the whole listing, so that every line can be reached at any length.
'use strict';
const LINE_HEIGHT = 16;         // pixels, as the style sheet's .listing-line
const EXTRA_LINES = 30;         // drawn above and below the view
const BROWSER_HEIGHT_CAP = 33554432;  // pixels: the tallest element Chromium lays out
const NARROW_BYTES = 12;        // characters of the byte column kept when it is narrowed
const PREFIX_WIDTH = 19;        // "      1  $1      | ": the position prefix below 10,000,000
const RUN_ON_BYTES = /^(?:[0-9A-F]{2} ?)+ *$/;  // the rest of a line that is bytes alone

// The last index of a sorted list whose key is at most the value, or -1.
const lastAtMost = (list, value, key) => {
  let low = 0, high = list.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (key(list[middle]) <= value) low = middle + 1; else high = middle;
  }
  return low - 1;
};

// The line as the byte column is shown: 'all', 'narrow' (its first bytes) or 'none' (the
// description follows the position prefix). The byte column runs from the prefix's "| " (or, on a
// line of its own under a record, from the prefix's width) to the description column's "| ", and
// takes in a record's bytes that run on past it; a line holding anything else there is left whole.
const withBytes = (text, bytes, descriptionColumn) => {
  if (bytes === 'all') return text;
  const to = descriptionColumn - 1;
  const bar = text.indexOf('| ');
  let from;
  if (bar >= 0 && bar + 2 < to) from = bar + 2;
  else if (/^ *$/.test(text.slice(0, to))) from = PREFIX_WIDTH;
  else return text;
  let rest = text.slice(to);
  let column = text.slice(from, to);
  if (RUN_ON_BYTES.test(rest)) {
    column += rest;
    rest = '';
  }
  if (!/^(?:[0-9A-F]{2}| )*$/.test(column)) return text;
  if (bytes === 'none') return text.slice(0, from) + (rest.startsWith('| ') ? rest.slice(2) : rest);
  const kept = column.slice(0, NARROW_BYTES);
  const cut = column.slice(NARROW_BYTES).trim() !== '' ? '\u2026 ' : '';
  return text.slice(0, from) + (kept + cut).padEnd(NARROW_BYTES + 2) + rest;
};

class ListingView {
  constructor({ pane, windowElement, space, hoverLine, lineCount, chunks, unpack, heightCap,
    descriptionColumn }) {
    Object.assign(this, { pane, windowElement, space, hoverLine, lineCount, chunks, unpack,
      descriptionColumn });
    this.virtualHeight = lineCount * LINE_HEIGHT;
    this.scrollHeight = Math.min(this.virtualHeight, heightCap);
    this.anchor = null;  // {scrollTop, top}: the listing's top set for a scroll position
    this.picked = -1;
    this.hovered = -1;
    this.bytes = 'all';
    this.pool = [];
    this.frame = 0;
    pane.addEventListener('scroll', () => this.renderSoon());
    window.addEventListener('resize', () => this.renderSoon());
    // The wheel moves the listing by its own pixels, however far the scroll range is scaled.
    pane.addEventListener('wheel', (event) => {
      if (this.scale() <= 1 || event.deltaY === 0 || event.ctrlKey) return;
      event.preventDefault();
      const step = event.deltaMode === 1 ? LINE_HEIGHT : event.deltaMode === 2 ? this.pane.clientHeight : 1;
      this.scrollToTop(this.top() + event.deltaY * step);
    }, { passive: false });
    // So do the keys that scroll: a page is a page of lines, the end is the last line.
    pane.addEventListener('keydown', (event) => {
      if (this.scale() <= 1 || event.altKey || event.ctrlKey || event.metaKey) return;
      const page = (Math.floor(this.pane.clientHeight / LINE_HEIGHT) - 1) * LINE_HEIGHT;
      const step = { ArrowDown: LINE_HEIGHT, ArrowUp: -LINE_HEIGHT, PageDown: page, PageUp: -page,
        ' ': event.shiftKey ? -page : page, Home: -Infinity, End: Infinity }[event.key];
      if (step === undefined) return;
      event.preventDefault();
      this.scrollToTop(this.top() + step);
    });
  }

  // Listing pixels per pixel of the scroll range.
  scale() {
    const room = this.scrollRoom();
    const listingRoom = Math.max(0, this.virtualHeight - this.pane.clientHeight);
    return room > 0 ? listingRoom / room : 1;
  }
  scrollRoom() { return Math.max(0, this.pane.scrollHeight - this.pane.clientHeight); }
  // The listing's pixel at the top of the view.
  top() {
    const scrollTop = this.pane.scrollTop;
    if (this.anchor && this.anchor.scrollTop === scrollTop) return this.anchor.top;
    this.anchor = null;
    const listingRoom = Math.max(0, this.virtualHeight - this.pane.clientHeight);
    // The end of the scroll range is the listing's end, whatever the rounding.
    if (scrollTop >= this.scrollRoom() - 1) return listingRoom;
    return Math.min(listingRoom, scrollTop * this.scale());
  }
  scrollToTop(top) {
    const listingRoom = Math.max(0, this.virtualHeight - this.pane.clientHeight);
    const wanted = Math.max(0, Math.min(listingRoom, top));
    const scale = this.scale();
    this.pane.scrollTop = wanted / scale;
    this.anchor = { scrollTop: this.pane.scrollTop, top: wanted };
    this.render();
  }
  inView(line) {
    const y = line * LINE_HEIGHT - this.top();
    return y >= 0 && y + LINE_HEIGHT <= this.pane.clientHeight;
  }
  // Scrolls the line into view, a third down the pane, unless it is in view already.
  reveal(line) {
    if (!this.inView(line)) this.scrollToTop(line * LINE_HEIGHT - this.pane.clientHeight / 3);
  }
  pick(line) {
    this.picked = line;
    this.reveal(line);
    this.render();
  }
  // Marks the line of the record pointed at on the map, and shows it at the foot of the pane
  // wherever the listing stands.
  hover(line) {
    this.hovered = line;
    this.render();
  }
  showBytes(bytes) {
    this.bytes = bytes;
    this.render();
  }

  chunkOfLine(line) { return lastAtMost(this.chunks, line, (chunk) => chunk.line); }
  load(index) {
    const chunk = this.chunks[index];
    if (!chunk.loading) {
      chunk.loading = this.unpack(chunk.packed).then((content) => {
        chunk.content = content;
        return content;
      });
    }
    return chunk.loading;
  }
  // The record a line belongs to: the last record starting on it or before it in its chunk.
  recordOfLine(line) {
    const chunk = this.chunks[this.chunkOfLine(line)];
    if (!chunk || !chunk.content) return undefined;
    const records = chunk.content.records;
    const at = lastAtMost(records, line - chunk.line, (record) => record[0]);
    return at < 0 ? undefined : records[at][1];
  }
  // The line of the record at the position, or of the last before it; -1 for no line.
  async lineOfPosition(position) {
    const chunks = this.chunks;
    const index = lastAtMost(chunks, position, (chunk) => (chunk.from === undefined ? -Infinity : chunk.from));
    if (index < 0) return chunks.length ? 0 : -1;
    const content = await this.load(index);
    const at = lastAtMost(content.records, position, (record) => record[1]);
    return chunks[index].line + (at < 0 ? 0 : content.records[at][0]);
  }

  // The line's text as shown, or '' until its chunk is unpacked (which draws the lines again).
  textOf(line) {
    const index = this.chunkOfLine(line);
    const chunk = this.chunks[index];
    if (chunk.content) {
      return withBytes(chunk.content.lines[line - chunk.line], this.bytes, this.descriptionColumn);
    }
    this.load(index).then(() => this.render());
    return '';
  }
  renderSoon() {
    if (!this.frame) this.frame = requestAnimationFrame(() => { this.frame = 0; this.render(); });
  }
  render() {
    const height = this.pane.clientHeight;
    this.windowElement.style.height = `${height}px`;
    this.space.style.height = `${Math.max(0, this.scrollHeight - height)}px`;
    const top = this.top();
    const first = Math.max(0, Math.floor(top / LINE_HEIGHT) - EXTRA_LINES);
    const last = Math.min(this.lineCount, Math.ceil((top + height) / LINE_HEIGHT) + EXTRA_LINES);
    let used = 0;
    for (let line = first; line < last; ++line, ++used) {
      if (used === this.pool.length) {
        const element = document.createElement('div');
        element.className = 'listing-line';
        this.windowElement.appendChild(element);
        this.pool.push(element);
      }
      const element = this.pool[used];
      element.hidden = false;
      element.style.top = `${line * LINE_HEIGHT - top}px`;
      element.dataset.line = line;
      element.classList.toggle('picked', line === this.picked);
      element.classList.toggle('hovered', line === this.hovered);
      element.textContent = this.textOf(line);
    }
    for (; used < this.pool.length; ++used) this.pool[used].hidden = true;
    this.hoverLine.hidden = this.hovered < 0;
    if (this.hovered >= 0) this.hoverLine.textContent = this.textOf(this.hovered);
    if (this.pool.some((element) => !element.hidden && element.textContent !== '')) {
      this.pane.dataset.shown = 'lines';
    }
  }
}
