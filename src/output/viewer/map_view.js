// The map pane: pan and zoom over the view box of the whole map, with the marks' symbols and
// labels kept at their size on screen (their places follow the zoom, so stacked marks come apart),
// a name beside the mark pointed at, and a short list to pick from where a click finds several.
'use strict';
const ZOOM_STEP = 1.25;
const PAN_SHARE = 0.1;   // of the view, for an arrow key
const RING_RADIUS = 12;  // pixels on screen
const PICK_RADIUS = 8;   // pixels on screen: marks this near a click share its spot
const SVG_NS = 'http://www.w3.org/2000/svg';

// The sizes of the plot that are pixels on the page, each with its attribute and value unzoomed.
const SIZED_ATTRIBUTES = [
  ['circle.dot', ['r']],
  ['text.label', ['dx', 'dy']],
  ['g[font-size]', ['font-size']],
  ['feMorphology', ['radius']],
];

class MapView {
  constructor({ pane, svg, kindNames, onPick, onHover }) {
    Object.assign(this, { pane, svg, kindNames, onPick, onHover });
    this.plot = svg.querySelector('#plot');
    this.marks = this.plot ? Array.from(this.plot.querySelectorAll('g[data-at]')) : [];
    this.home = { ...this.viewOf(svg.viewBox.baseVal) };
    this.view = { ...this.home };
    this.rings = [];
    this.sized = this.sizedParts();
    // The page names a mark itself: the SVG's own tooltips would repeat it.
    for (const mark of this.marks) {
      const title = mark.querySelector('title');
      mark.dataset.title = title ? title.textContent : '';
      if (title) title.remove();
    }
    this.name = document.getElementById('mark-name');
    this.list = document.getElementById('pick-list');
    this.listenForViewChanges();
    this.listenForMarks();
  }

  viewOf(box) { return { x: box.x, y: box.y, width: box.width, height: box.height }; }
  zoomFactor() { return this.home.width / this.view.width; }
  anchorOf(mark) {
    const shape = mark.querySelector('use, circle.dot, line.seg');
    if (!shape) return null;
    const attribute = (name) => Number(shape.getAttribute(name));
    if (shape.localName === 'circle') return { x: attribute('cx'), y: attribute('cy') };
    if (shape.localName === 'line') return { x: attribute('x1'), y: attribute('y1') };
    return { x: attribute('x'), y: attribute('y') };
  }

  // Every attribute that is a size on screen, with its unzoomed value, and the course rays.
  sizedParts() {
    const parts = [];
    if (!this.plot) return parts;
    for (const [selector, names] of SIZED_ATTRIBUTES) {
      for (const element of this.plot.querySelectorAll(selector)) {
        for (const name of names) {
          if (element.hasAttribute(name)) parts.push({ element, name, value: Number(element.getAttribute(name)) });
        }
      }
    }
    this.symbols = Array.from(this.plot.querySelectorAll('defs > g[transform]')).map((element) => ({
      element, scale: Number(/scale\(([^)]*)\)/.exec(element.getAttribute('transform'))[1]) }));
    this.courses = Array.from(this.plot.querySelectorAll('line.course')).map((element) => {
      const [x1, y1, x2, y2] = ['x1', 'y1', 'x2', 'y2'].map((name) => Number(element.getAttribute(name)));
      return { element, x1, y1, dx: x2 - x1, dy: y2 - y1 };
    });
    return parts;
  }
  keepScreenSizes() {
    const shrink = 1 / this.zoomFactor();
    for (const part of this.sized) part.element.setAttribute(part.name, part.value * shrink);
    for (const symbol of this.symbols) symbol.element.setAttribute('transform', `scale(${symbol.scale * shrink})`);
    for (const ray of this.courses) {
      ray.element.setAttribute('x2', ray.x1 + ray.dx * shrink);
      ray.element.setAttribute('y2', ray.y1 + ray.dy * shrink);
    }
    for (const ring of this.rings) ring.setAttribute('r', RING_RADIUS * this.plotUnitsPerPixel());
  }
  showView() {
    const v = this.view;
    this.svg.setAttribute('viewBox', `${v.x} ${v.y} ${v.width} ${v.height}`);
    this.keepScreenSizes();
    this.closeList();
  }
  pointOf(event) {
    return new DOMPoint(event.clientX, event.clientY).matrixTransform(this.svg.getScreenCTM().inverse());
  }
  zoom(factor, centre) {
    const v = this.view;
    v.x = centre.x - (centre.x - v.x) / factor;
    v.y = centre.y - (centre.y - v.y) / factor;
    v.width /= factor;
    v.height /= factor;
    this.showView();
  }
  listenForViewChanges() {
    const pane = this.pane;
    pane.addEventListener('wheel', (event) => {
      event.preventDefault();
      this.zoom(event.deltaY < 0 ? ZOOM_STEP : 1 / ZOOM_STEP, this.pointOf(event));
    }, { passive: false });
    this.drag = null;
    pane.addEventListener('pointerdown', (event) => {
      if (this.list.contains(event.target)) return;
      this.drag = { start: this.pointOf(event), moved: false, id: event.pointerId };
    });
    pane.addEventListener('pointermove', (event) => {
      if (!this.drag) return;
      const now = this.pointOf(event);
      const dx = now.x - this.drag.start.x, dy = now.y - this.drag.start.y;
      if (!this.drag.moved && Math.hypot(dx, dy) < this.view.width / 200) return;
      if (!this.drag.moved) pane.setPointerCapture(this.drag.id);
      this.drag.moved = true;
      pane.classList.add('panning');
      this.view.x -= dx;
      this.view.y -= dy;
      this.showView();
    });
    const endDrag = () => {
      pane.classList.remove('panning');
      setTimeout(() => { this.drag = null; }, 0);
    };
    pane.addEventListener('pointerup', endDrag);
    pane.addEventListener('pointercancel', endDrag);
    pane.addEventListener('keydown', (event) => {
      const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
      const centre = { x: this.view.x + this.view.width / 2, y: this.view.y + this.view.height / 2 };
      if (this.list.contains(event.target)) {
        if (event.key !== 'Escape') return;
        this.closeList();
        pane.focus();
      } else if (step) {
        this.view.x += step[0] * this.view.width * PAN_SHARE;
        this.view.y += step[1] * this.view.height * PAN_SHARE;
        this.showView();
      } else if (event.key === '+' || event.key === '=') {
        this.zoom(ZOOM_STEP, centre);
      } else if (event.key === '-') {
        this.zoom(1 / ZOOM_STEP, centre);
      } else if (event.key === '0') {
        Object.assign(this.view, this.home);
        this.showView();
      } else if (event.key === 'Escape') {
        this.closeList();
      } else {
        return;
      }
      event.preventDefault();
    });
  }

  // The marks shown whose symbol lies within the pick radius of the event's point on screen.
  marksNear(event) {
    const toScreen = this.plot.getScreenCTM();
    const near = [];
    for (const mark of this.marks) {
      if (mark.classList.contains('filtered-out')) continue;
      const anchor = this.anchorOf(mark);
      if (!anchor) continue;
      const at = new DOMPoint(anchor.x, anchor.y).matrixTransform(toScreen);
      if (Math.hypot(at.x - event.clientX, at.y - event.clientY) <= PICK_RADIUS) near.push(mark);
    }
    const target = event.target.closest && event.target.closest('g[data-at]');
    if (target && !near.includes(target)) near.unshift(target);
    return near;
  }
  describe(mark) {
    // A comparison's mark has its change as a second class.
    const kind = this.kindNames.get(mark.classList[0]) || mark.getAttribute('class');
    return { kind, title: mark.dataset.title };
  }
  listenForMarks() {
    this.pane.addEventListener('click', (event) => {
      if ((this.drag && this.drag.moved) || this.list.contains(event.target) || !this.plot) return;
      const near = this.marksNear(event);
      if (near.length === 1) this.onPick(near[0]);
      else if (near.length > 1) this.openList(near, event);
      else this.closeList();
    });
    this.pane.addEventListener('mouseover', (event) => {
      const mark = event.target.closest('g[data-at]');
      if (mark === this.hoveredMark) return;
      this.hoveredMark = mark;
      if (mark) {
        const { kind, title } = this.describe(mark);
        this.name.textContent = `${kind}: ${title.replace(/\n/g, ' \u00b7 ')}`;
        this.name.hidden = false;
      } else {
        this.name.hidden = true;
      }
      this.onHover(mark);
    });
    this.pane.addEventListener('mousemove', (event) => {
      const box = this.pane.getBoundingClientRect();
      this.name.style.left = `${event.clientX - box.left + 14}px`;
      this.name.style.top = `${event.clientY - box.top + 14}px`;
    });
    this.pane.addEventListener('mouseleave', () => {
      this.hoveredMark = null;
      this.name.hidden = true;
      this.onHover(null);
    });
  }
  // The list of the marks at a spot, each a button that picks it.
  openList(marks, event) {
    const list = this.list;
    list.replaceChildren();
    for (const mark of marks) {
      const { kind, title } = this.describe(mark);
      const [position, ...description] = title.split('\n');
      const item = document.createElement('button');
      item.type = 'button';
      item.className = 'pick';
      const kindText = document.createElement('b');
      kindText.textContent = kind;
      const positionText = document.createElement('span');
      positionText.textContent = ` ${position} `;
      const descriptionText = document.createElement('span');
      descriptionText.className = 'description';
      descriptionText.textContent = description.join(' ');
      item.append(kindText, positionText, descriptionText);
      item.addEventListener('click', () => {
        this.closeList();
        this.onPick(mark);
      });
      list.appendChild(item);
    }
    const box = this.pane.getBoundingClientRect();
    list.style.left = `${Math.min(event.clientX - box.left, box.width * 0.5)}px`;
    list.style.top = `${event.clientY - box.top + 8}px`;
    list.hidden = false;
    this.name.hidden = true;
    list.querySelector('button').focus();
  }
  closeList() { this.list.hidden = true; }

  plotUnitsPerPixel() {
    return this.plot.viewBox.baseVal.width / this.plot.width.baseVal.value / this.zoomFactor();
  }
  // Moves the view, at its zoom, so that the first of the marks stands at the pane's centre when
  // it lies outside the pane.
  reveal(list) {
    if (list.length === 0) return;
    const pane = this.pane.getBoundingClientRect();
    const box = list[0].getBoundingClientRect();
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    if (x >= pane.left && x <= pane.right && y >= pane.top && y <= pane.bottom) return;
    const toScreen = this.svg.getScreenCTM();
    this.view.x += (x - (pane.left + pane.width / 2)) / toScreen.a;
    this.view.y += (y - (pane.top + pane.height / 2)) / toScreen.d;
    this.showView();
  }
  // Rings round the given marks' symbols (not their labels or course rays).
  ring(list) {
    for (const ring of this.rings.splice(0)) ring.remove();
    if (!this.plot) return;
    for (const mark of list) {
      const box = (mark.querySelector('use, circle.dot, line.seg, rect.band') || mark).getBBox();
      const ring = document.createElementNS(SVG_NS, 'circle');
      ring.setAttribute('class', 'ring');
      ring.setAttribute('cx', box.x + box.width / 2);
      ring.setAttribute('cy', box.y + box.height / 2);
      ring.setAttribute('r', RING_RADIUS * this.plotUnitsPerPixel());
      this.plot.appendChild(ring);
      this.rings.push(ring);
    }
  }
}
