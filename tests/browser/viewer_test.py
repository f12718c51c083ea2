"""The viewer page in headless Chromium: the lake sample's page links its map and listing (a
click on a known mark shows its record's line, a line pointed at rings its mark, a mark pointed
at is named and its line shown, a click where marks crowd lists them to pick from, the type
filter leaves one type's marks, the position box takes the command line's positions), marks keep
their size on screen when the map zooms, the split and the byte column make room for the
descriptions at 1280 pixels, a page of a longer file draws only the lines in view and, told a
smaller height than the browser's, still reaches every line, no policy of the page is broken,
and a scenery file named like markup runs no script of its name.

usage: viewer_test.py TERRAVEX TEST_SCENERY SAMPLES_FOLDER"""
import os
import math
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session  # noqa: E402
from browser_session import check  # noqa: E402
from selenium.common.exceptions import NoAlertPresentException  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

TERRAVEX, TEST_SCENERY, SAMPLES = sys.argv[1:4]


def make_page(folder, scenery, page, *options):
    subprocess.run([TERRAVEX, "-q", f"--html={page}", *options, scenery], cwd=folder, check=True)
    return "file://" + os.path.join(folder, page)


def open_page(driver, url):
    driver.get(url)
    WebDriverWait(driver, 30).until(
        lambda d: d.execute_script("return document.getElementById('listing-pane').dataset.shown"))


def picked_line(driver):
    return WebDriverWait(driver, 10).until(
        lambda d: d.execute_script(
            "const p = document.querySelector('.listing-line.picked'); return p && p.textContent"))


def message(driver):
    return driver.find_element(By.ID, "message").text


def jump(driver, text):
    box = driver.find_element(By.ID, "jump")
    box.clear()
    box.send_keys(text, Keys.ENTER)
    # The line picked before may stand until the jump has unpacked its chunk.
    time.sleep(0.3)
    return picked_line(driver)


def listing_position(line):
    """The position a listing line's prefix names, or None."""
    found = re.match(r"^\s*%?([\d,]+)\s+\$[0-9A-F]+\s", line or "")
    return int(found.group(1).replace(",", "")) if found else None


def click_at(driver, element, x, y):
    """A click at a point of the page: Selenium's offsets are from the element's centre."""
    box = element.rect
    ActionChains(driver).move_to_element_with_offset(
        element, x - box["x"] - box["width"] / 2, y - box["y"] - box["height"] / 2).click().perform()


def line_in_view(driver, line):
    """The text of the drawn line `line` when it lies wholly inside the listing pane, else None."""
    return driver.execute_script("""
        const pane = document.getElementById('listing-pane').getBoundingClientRect();
        const element = document.querySelector(`.listing-line[data-line="${arguments[0]}"]`);
        if (!element || element.hidden) return null;
        const r = element.getBoundingClientRect();
        return r.top >= pane.top && r.bottom <= pane.bottom ? element.textContent : null;""", line)


def policy_errors(driver):
    return [entry["message"] for entry in driver.get_log("browser")
            if "Content Security Policy" in entry["message"] or entry["level"] == "SEVERE"]


work = tempfile.mkdtemp(prefix="terravex-viewer-")
driver, profile = browser_session.start()
try:
    shutil.copy(os.path.join(SAMPLES, "lake.scn"), work)
    # The map of the same decode, read here without the page, for the counts to expect.
    subprocess.run([TERRAVEX, "-q", "--map=lake.svg", "lake.scn"], cwd=work, check=True)
    with open(os.path.join(work, "lake.svg"), encoding="utf-8") as svg:
        svg_text = svg.read()
    locations = len(re.findall(r'<g class="location" data-at=', svg_text))
    all_marks = len(re.findall(r'<g class="[a-z-]+" data-at=', svg_text))
    check(locations > 1, "the lake sample has locations")

    open_page(driver, make_page(work, "lake.scn", "lake.html"))
    check(driver.find_element(By.ID, "heading").text == "lake.scn", "the heading names the file")
    check(driver.execute_script("return document.querySelectorAll('#plot g[data-at]').length")
          == all_marks, "the page's map holds the map's marks")

    # A click on the ILS at 1188 ($4A4) shows its record's line.
    mark = driver.find_element(By.CSS_SELECTOR, '#plot g[data-at="1188"] use')
    ActionChains(driver).move_to_element(mark).click().perform()
    line = picked_line(driver)
    check(re.match(r"^\s*1,188\s+\$4A4\s", line) is not None, f"the ILS's line is shown: {line!r}")
    check(driver.execute_script("return document.querySelectorAll('#plot .ring').length") >= 1,
          "the clicked mark is ringed")

    # Pointing at the line of another marked record (the point at 274) rings its mark.
    jump(driver, "274")
    ActionChains(driver).move_to_element(driver.find_element(By.CSS_SELECTOR, ".listing-line.picked")).perform()
    ring_at = driver.execute_script("""
        const ring = document.querySelector('#plot .ring');
        const dot = document.querySelector('#plot g[data-at="274"] circle');
        return ring && [Number(ring.getAttribute('cx')) - Number(dot.getAttribute('cx')),
                        Number(ring.getAttribute('cy')) - Number(dot.getAttribute('cy'))];""")
    check(ring_at is not None and abs(ring_at[0]) < 1 and abs(ring_at[1]) < 1,
          f"the line pointed at rings its mark: {ring_at}")

    # The position box takes what the command line takes: the listing's hexadecimal forms, thousands,
    # the wide number's mark, blanks around, and a position inside a record.
    for typed, expected in (("$4C", 76), ("1,188", 1188), ("$4A", 70), ("0x4A", 70), ("4Ah", 70),
                            ("%1,188", 1188), ("  $4C ", 76), ("1188", 1188), ("0X4a4", 1188)):
        line = jump(driver, typed)
        check(listing_position(line) == expected and message(driver) == "",
              f"{typed} finds {expected}: {line!r} {message(driver)!r}")
    # A text that is no position, and one past the end, say so and leave the line picked.
    for typed, said in (("4A", "Not a position: 4A"), ("$C01", "Past the end: the page ends at 3,072 ($C00)"),
                        ("1,23", "Not a position: 1,23")):
        line = jump(driver, typed)
        check(message(driver) == said and listing_position(line) == 1188,
              f"{typed}: {message(driver)!r}, still {line!r}")
    line = jump(driver, "$C00")
    check(message(driver) == "" and listing_position(line) is not None,
          f"the next good jump clears the message: {message(driver)!r} {line!r}")

    # Pointing at a mark names it, and its record's line is shown in the listing before a click.
    jump(driver, "$4C")
    ils = driver.find_element(By.CSS_SELECTOR, '#plot g[data-at="1188"] use')
    ActionChains(driver).move_to_element(ils).perform()
    name = WebDriverWait(driver, 10).until(
        lambda d: d.execute_script("const n = document.getElementById('mark-name'); return !n.hidden && n.textContent"))
    check(name.startswith("ILS") and "Position 1188 $4A4" in name, f"the mark is named: {name!r}")
    shown = WebDriverWait(driver, 10).until(lambda d: d.execute_script(
        "const h = document.getElementById('hover-line'); return !h.hidden && h.textContent"))
    check(listing_position(shown) == 1188, f"the mark's line is shown in the listing: {shown!r}")
    still_picked = driver.execute_script(
        "const p = document.querySelector('.listing-line.picked'); return p && p.textContent")
    check(listing_position(still_picked) in (None, 76), f"pointing picks nothing: {still_picked!r}")

    # Pan and zoom: keys on the focused map, and the wheel over it.
    def view_box():
        return [float(v) for v in driver.execute_script(
            "return document.querySelector('#map-pane > svg').getAttribute('viewBox')").split()]
    whole = view_box()
    pane = driver.find_element(By.ID, "map-pane")
    driver.execute_script("arguments[0].focus()", pane)
    pane.send_keys("+")
    zoomed = view_box()
    check(abs(zoomed[2] - whole[2] / 1.25) < 0.01, f"+ zooms in: {whole} -> {zoomed}")
    pane.send_keys(Keys.ARROW_RIGHT)
    panned = view_box()
    check(panned[0] > zoomed[0] and panned[1] == zoomed[1], f"the right arrow pans east: {panned}")
    pane.send_keys("0")
    check(view_box() == whole, "0 shows the whole map again")
    ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(pane), 0, -200).perform()
    wheeled = view_box()
    check(wheeled[2] < whole[2], f"the wheel zooms in: {wheeled}")
    pane.send_keys("0")

    # Zoomed in, symbols, dots and labels keep their size on screen while their places spread.
    def screen_boxes():
        return driver.execute_script("""
            return ['#plot g[data-at="1188"] use', '#plot g.point circle.dot', '#plot text.label'].map((s) => {
              const r = document.querySelector(s).getBoundingClientRect();
              return [r.width, r.height, r.left + r.width / 2, r.top + r.height / 2];
            });""")
    home = screen_boxes()
    for _ in range(6):
        pane.send_keys("+")
    zoomed = screen_boxes()
    for (w0, h0, _, _), (w1, h1, _, _), what in zip(home, zoomed, ("symbol", "dot", "label")):
        check(abs(w1 - w0) < 0.5 and abs(h1 - h0) < 0.5, f"a {what} keeps its size: {w0}x{h0} -> {w1}x{h1}")
    spread = (math.dist(zoomed[0][2:], zoomed[1][2:]) / math.dist(home[0][2:], home[1][2:]))
    check(abs(spread / 1.25 ** 6 - 1) < 0.02, f"places spread with the zoom: {spread}")
    pane.send_keys("0")

    # Where marks crowd, a click lists them (type, position, description) and one is picked from the list.
    spot, crowd = driver.execute_script("""
        const centre = (mark) => {
          const shape = mark.querySelector('use, circle.dot');
          if (!shape) return null;
          const r = shape.getBoundingClientRect();
          return [r.left + r.width / 2, r.top + r.height / 2];
        };
        const marks = Array.from(document.querySelectorAll('#plot g[data-at]'));
        for (const mark of marks) {
          const at = centre(mark);
          if (!at) continue;
          const near = marks.filter((other) => { const c = centre(other); return c && Math.hypot(c[0] - at[0], c[1] - at[1]) < 2; });
          if (near.length > 1) return [at, near.map((m) => Number(m.dataset.at))];
        }
        return [null, []];""")
    check(len(crowd) > 1, f"the lake's map has marks on one spot: {crowd}")
    if spot:
        click_at(driver, pane, *spot)
        items = [item.text for item in driver.find_elements(By.CSS_SELECTOR, "#pick-list:not([hidden]) .pick")]
        kinds = "|".join(re.escape(name) for name in driver.execute_script(
            "return JSON.parse(document.getElementById('viewer-data').textContent).kinds.map((k) => k.name)"))
        listed = [int(found.group(1)) for found in
                  (re.match(rf"^(?:{kinds}) Position (\d+) \$[0-9A-F]+ \S", item) for item in items) if found]
        check(len(listed) == len(items) and set(crowd) <= set(listed),
              f"the list names each mark at the spot {crowd}: {items}")
        if items:
            driver.find_elements(By.CSS_SELECTOR, "#pick-list .pick")[-1].click()
            line = picked_line(driver)
            check(listing_position(line) == listed[-1] and
                  not driver.find_element(By.ID, "pick-list").is_displayed(),
                  f"the mark picked from the list shows its line: {line!r}")

    # At 1280 pixels the description of a picked line is readable once the byte column is narrowed
    # or hidden; the divider moves the split by dragging or with the arrow keys.
    driver.set_window_size(1280, 900)
    jump(driver, "169")
    for bytes_shown, opening in (("narrow", "    169  $A9     | 1D 50 17 00 \u2026 | VOR     Freq 0117.5 at"),
                                 ("none", "    169  $A9     | VOR     Freq 0117.5 at")):
        Select(driver.find_element(By.ID, "bytes")).select_by_value(bytes_shown)
        fits, text = driver.execute_script("""
            const line = document.querySelector('.listing-line.picked');
            const range = document.createRange();
            range.selectNodeContents(line);
            const pane = document.getElementById('listing-pane');
            return [range.getBoundingClientRect().right <= pane.getBoundingClientRect().left + pane.clientWidth,
                    line.textContent];""")
        check(fits and text.startswith(opening),
              f"bytes {bytes_shown}: the description fits: {fits} {text!r}")
    Select(driver.find_element(By.ID, "bytes")).select_by_value("all")
    divider = driver.find_element(By.ID, "divider")
    width = driver.find_element(By.ID, "map-pane").rect["width"]
    ActionChains(driver).drag_and_drop_by_offset(divider, -200, 0).perform()
    dragged = driver.find_element(By.ID, "map-pane").rect["width"]
    check(abs(width - 200 - dragged) < 4, f"dragging the divider narrows the map: {width} -> {dragged}")
    divider.send_keys(Keys.ARROW_RIGHT)
    keyed = driver.find_element(By.ID, "map-pane").rect["width"]
    check(abs(keyed - dragged - 0.05 * 1280) < 4, f"the right arrow widens it: {dragged} -> {keyed}")
    driver.set_window_size(1400, 900)

    # The type filter leaves the locations alone.
    Select(driver.find_element(By.ID, "type-filter")).select_by_value("location")
    shown = driver.execute_script("""
        return Array.from(document.querySelectorAll('#plot g[data-at]'))
            .filter(g => getComputedStyle(g).display !== 'none').map(g => g.getAttribute('class'));""")
    check(len(shown) == locations and set(shown) == {"location"},
          f"the filter shows the {locations} locations: {len(shown)} {set(shown)}")
    # The parts drawn apart from their marks go with their type: the locations' range circles stay,
    # the other types' labels and section outlines go.
    parts = driver.execute_script("""
        const shown = (selector) => Array.from(document.querySelectorAll(selector))
            .filter((e) => getComputedStyle(e).display !== 'none').length;
        return [shown('#plot circle.range'), document.querySelectorAll('#plot circle.range').length,
                shown('#plot text.label'), shown('#plot g[id$="-outline"] > :not(.location)')];""")
    check(parts[0] == parts[1] > 0 and parts[2] == 0 and parts[3] == 0,
          f"range circles {parts[0]} of {parts[1]} shown, labels {parts[2]}, other outlines {parts[3]}")
    check(policy_errors(driver) == [], f"no errors or policy breaches: {policy_errors(driver)}")

    # A longer file: only the lines in view (and a few around them) are elements of the page.
    subprocess.run([TEST_SCENERY, "--kind", "valid", "--size", "400000", "--seed", "3",
                    "--out", os.path.join(work, "long.scn")], check=True)
    open_page(driver, make_page(work, "long.scn", "long.html"))
    lines, elements = driver.execute_script(
        "return [JSON.parse(document.getElementById('viewer-data').textContent).lines,"
        " document.querySelectorAll('.listing-line').length]")
    check(lines > 5000 and elements < 200, f"{elements} line elements for {lines} lines")
    # Crowded marks come apart when zoomed: of 40 symbols in view, how many have another mark over
    # their centre, before and after zooming in twelve steps (about 14.6 times).
    covered = """
        const pane = document.getElementById('map-pane').getBoundingClientRect();
        const inView = Array.from(document.querySelectorAll('#plot g[data-at] use')).filter((use) => {
          const r = use.getBoundingClientRect(), x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
          return x > pane.left && x < pane.right && y > pane.top && y < pane.bottom;
        });
        const sample = inView.filter((_, i) => i % Math.max(1, Math.floor(inView.length / 40)) === 0).slice(0, 40);
        return [sample.filter((use) => {
          const r = use.getBoundingClientRect();
          const top = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
          return !top || top.closest('g[data-at]') !== use.closest('g[data-at]');
        }).length, sample.length];"""
    map_pane = driver.find_element(By.ID, "map-pane")
    driver.execute_script("arguments[0].focus()", map_pane)
    crowded, sampled = driver.execute_script(covered)
    for _ in range(12):
        map_pane.send_keys("+")
    apart, sampled_zoomed = driver.execute_script(covered)
    check(sampled == sampled_zoomed == 40 and crowded > 20 and apart <= 8,
          f"zoomed, covered symbols go from {crowded} to {apart} of 40")
    map_pane.send_keys("0")

    line = jump(driver, "$30000")
    found = re.match(r"^\s*([\d,]+)\s+\$[0-9A-F]+\s", line)
    check(found is not None, f"a far jump shows a line: {line!r}")
    position = int(found.group(1).replace(",", "")) if found else 0
    check(0 < 0x30000 - position < 64, f"the record at or before $30000 is picked: {position}")

    # Told a height below the listing's (as the browser's own cap is below a 16 MiB page's), the
    # pane's scroll range stays within it and still reaches every line: the end of the range is the
    # listing's last line, a far jump shows its line, and the wheel moves the listing line by line.
    cap = 20000
    open_page(driver, make_page(work, "long.scn", "long.html") + f"?height-cap={cap}")
    scroll_height = driver.execute_script("return document.getElementById('listing-pane').scrollHeight")
    check(lines * 16 > 10 * cap and scroll_height <= cap, f"the scroll range is capped: {scroll_height}")
    with open(os.path.join(work, "long.cod"), encoding="latin-1", newline="") as listing_file:
        last_line = listing_file.read().rstrip("\r\n").split("\r\n")[-1]
    driver.execute_script("const p = document.getElementById('listing-pane'); p.scrollTop = p.scrollHeight;")
    shown = WebDriverWait(driver, 10).until(lambda d: line_in_view(d, lines - 1))
    check(shown == last_line, f"the end shows the last line {last_line!r}: {shown!r}")
    line = jump(driver, "$5F000")
    position = listing_position(line)
    check(position is not None and 0 <= 0x5F000 - position < 64 and
          driver.execute_script("return document.querySelector('.listing-line.picked').getBoundingClientRect().top")
          > 0, f"a far jump shows its line: {line!r}")
    first_in_view = """
        const pane = document.getElementById('listing-pane').getBoundingClientRect();
        return Math.min(...Array.from(document.querySelectorAll('.listing-line')).filter((e) => !e.hidden &&
          e.getBoundingClientRect().top >= pane.top).map((e) => Number(e.dataset.line)));"""
    before = driver.execute_script(first_in_view)
    listing_pane = driver.find_element(By.ID, "listing-pane")
    ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(listing_pane), 0, 160).perform()
    time.sleep(0.3)
    after = driver.execute_script(first_in_view)
    check(after - before == 10, f"a wheel of 160 pixels moves ten lines: {before} -> {after}")
    # A page down moves a page of lines (one line kept), End shows the last line, Home the first.
    page_lines = driver.execute_script(
        "return Math.floor(document.getElementById('listing-pane').clientHeight / 16) - 1")
    listing_pane.send_keys(Keys.PAGE_DOWN)
    time.sleep(0.3)
    paged = driver.execute_script(first_in_view)
    check(paged - after == page_lines, f"a page down moves {page_lines} lines: {after} -> {paged}")
    listing_pane.send_keys(Keys.END)
    shown = WebDriverWait(driver, 10).until(lambda d: line_in_view(d, lines - 1))
    check(shown == last_line, f"End shows the last line: {shown!r}")
    listing_pane.send_keys(Keys.HOME)
    time.sleep(0.3)
    check(driver.execute_script(first_in_view) == 0, "Home shows the first line")

    # A file named like markup: its name is text, and runs nothing.
    hostile = "<img src=x onerror=alert(1)>.scn"
    shutil.copy(os.path.join(SAMPLES, "lake.scn"), os.path.join(work, hostile))
    open_page(driver, make_page(work, hostile, "hostile.html"))
    try:
        driver.switch_to.alert
        check(False, "no alert runs")
    except NoAlertPresentException:
        pass
    check(driver.find_element(By.ID, "heading").text == hostile, "the hostile name is shown as text")
    check(driver.execute_script("return document.querySelectorAll('img').length") == 0,
          "no element comes from the name")
finally:
    browser_session.stop(driver, profile)
    shutil.rmtree(work, ignore_errors=True)

browser_session.finish()
