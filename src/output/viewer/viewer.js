// The viewer page: puts the map and the listing from the page's data into the page, and links
// them. Every text from the scenery goes in as textContent (never as markup).
'use strict';
(async () => {
  const SPLIT_STEP = 0.05;            // of the page's width, for an arrow key on the divider
  const SPLIT_LIMITS = [0.15, 0.85];  // the map's least and largest share of the width

  const data = JSON.parse(document.getElementById('viewer-data').textContent);
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  document.title = 'Viewer: ' + data.name;
  document.getElementById('heading').textContent = data.name;

  // The page's address may lower the listing's scroll range (?height-cap=PIXELS), so that the
  // scaled scroll of a long listing can be tried on a short one.
  const asked = Number(new URLSearchParams(location.search).get('height-cap'));
  const heightCap = asked > 0 ? Math.min(asked, BROWSER_HEIGHT_CAP) : BROWSER_HEIGHT_CAP;
  const listing = new ListingView({
    pane: document.getElementById('listing-pane'),
    windowElement: document.getElementById('listing-window'),
    space: document.getElementById('listing-space'),
    hoverLine: document.getElementById('hover-line'),
    lineCount: data.lines,
    // The listing's chunks, in a script element of their own: the page writes them as they fill.
    chunks: JSON.parse(document.getElementById('viewer-chunks').textContent),
    unpack: async (packed) => JSON.parse(await unpackText(packed)),
    heightCap,
    descriptionColumn: data.descriptionColumn,
  });

  // The map, parsed as an SVG document and moved into the page.
  const mapPane = document.getElementById('map-pane');
  const parsed = new DOMParser().parseFromString(await unpackText(data.svg), 'image/svg+xml');
  const svg = document.importNode(parsed.documentElement, true);
  mapPane.prepend(svg);
  const marksAt = new Map();
  const goTo = async (position) => {
    const line = await listing.lineOfPosition(position);
    if (line < 0) return;
    listing.pick(line);
    map.ring(marksAt.get(listing.recordOfLine(line)) || []);
  };
  const map = new MapView({
    pane: mapPane,
    svg,
    kindNames: new Map(data.kinds.map((kind) => [kind.class, kind.name])),
    onPick: (mark) => goTo(Number(mark.dataset.at)),
    // The line of the mark pointed at is shown in the listing before any click.
    onHover: async (mark) => {
      listing.hover(mark ? await listing.lineOfPosition(Number(mark.dataset.at)) : -1);
    },
  });
  for (const mark of map.marks) {
    const at = Number(mark.dataset.at);
    if (!marksAt.has(at)) marksAt.set(at, []);
    marksAt.get(at).push(mark);
  }

  // Pointing at a line rings its record's marks; a click picks it.
  const lineOf = (event) => {
    const element = event.target.closest('.listing-line');
    return element ? Number(element.dataset.line) : -1;
  };
  listing.windowElement.addEventListener('mouseover', (event) => {
    const line = lineOf(event);
    if (line >= 0) map.ring(marksAt.get(listing.recordOfLine(line)) || []);
  });
  listing.windowElement.addEventListener('click', (event) => {
    const line = lineOf(event);
    if (line < 0) return;
    listing.pick(line);
    map.ring(marksAt.get(listing.recordOfLine(line)) || []);
  });
  document.getElementById('bytes').addEventListener('change', (event) => listing.showBytes(event.target.value));

  // The divider between the panes: dragged, or moved with the arrow keys once it has the focus.
  const divider = document.getElementById('divider');
  const setSplit = (share) => {
    const kept = Math.min(SPLIT_LIMITS[1], Math.max(SPLIT_LIMITS[0], share));
    mapPane.style.flexBasis = `${kept * 100}%`;
    divider.setAttribute('aria-valuenow', Math.round(kept * 100));
    listing.renderSoon();
  };
  const mapShare = () => mapPane.getBoundingClientRect().width / document.body.clientWidth;
  divider.addEventListener('pointerdown', (event) => {
    divider.setPointerCapture(event.pointerId);
    const move = (moved) => setSplit(moved.clientX / document.body.clientWidth);
    divider.addEventListener('pointermove', move);
    divider.addEventListener('pointerup', () => divider.removeEventListener('pointermove', move), { once: true });
    event.preventDefault();
  });
  divider.addEventListener('keydown', (event) => {
    const step = { ArrowLeft: -SPLIT_STEP, ArrowRight: SPLIT_STEP }[event.key];
    if (step === undefined) return;
    setSplit(mapShare() + step);
    event.preventDefault();
  });

  // The type filter: the kinds the map holds. Each part of a mark drawn apart from it (its range
  // circle, section outline, label) carries its kind's class and goes with it.
  const filter = document.getElementById('type-filter');
  for (const kind of data.kinds) {
    const option = document.createElement('option');
    option.value = kind.class;
    option.textContent = `${kind.name}: ${kind.count}`;
    filter.appendChild(option);
  }
  const kindParts = map.plot
    ? Array.from(map.plot.querySelectorAll(data.kinds.map((kind) => `.${kind.class}`).join(',') || 'none'))
    : [];
  const showCount = () => {
    const shown = map.marks.filter((mark) => !mark.classList.contains('filtered-out')).length;
    status.textContent = `${shown} of ${map.marks.length} marks shown`;
  };
  filter.addEventListener('change', () => {
    for (const part of kindParts) {
      part.classList.toggle('filtered-out', filter.value !== '' && !part.classList.contains(filter.value));
    }
    showCount();
  });

  // The position box: any position the command line takes; one outside the decoded stretch is
  // named as such, and the message goes with the next good jump.
  const jump = document.getElementById('jump');
  document.getElementById('controls').addEventListener('submit', (event) => {
    event.preventDefault();
    const position = parsePosition(jump.value);
    if (Number.isNaN(position)) {
      message.textContent = `Not a position: ${jump.value}`;
    } else if (data.last !== undefined && position > data.last) {
      message.textContent = `Past the end: the page ends at ${positionName(data.last)}`;
    } else if (data.first !== undefined && position < data.first) {
      message.textContent = `Before the start: the page starts at ${positionName(data.first)}`;
    } else {
      message.textContent = '';
      goTo(position);
    }
  });

  showCount();
  listing.render();
})();
