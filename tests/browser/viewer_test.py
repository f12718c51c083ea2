"""The viewer page in headless Chromium: the lake sample's page links its map and listing (a
click on a known mark shows its record's line, a line pointed at rings its mark, the type filter
leaves one type's marks, the position box finds records), a page of a longer file draws only the
lines in view, no policy of the page is broken, and a scenery file named like markup runs no
script of its name.

usage: viewer_test.py TERRAVEX TEST_SCENERY SAMPLES_FOLDER"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session  # noqa: E402
from selenium.common.exceptions import NoAlertPresentException  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

TERRAVEX, TEST_SCENERY, SAMPLES = sys.argv[1:4]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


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


def jump(driver, text):
    box = driver.find_element(By.ID, "jump")
    box.clear()
    box.send_keys(text, Keys.ENTER)
    # The line picked before may stand until the jump has unpacked its chunk.
    time.sleep(0.3)
    return picked_line(driver)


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

    # The position box: hexadecimal, with thousands, and a position inside a record.
    for typed, expected in (("$4C", r"^\s*76\s+\$4C\s"), ("1,188", r"^\s*1,188\s+\$4A4\s"),
                            ("$4A", r"^\s*70\s+\$46\s")):
        line = jump(driver, typed)
        check(re.match(expected, line) is not None, f"{typed} finds {expected}: {line!r}")

    # Pan and zoom: keys on the focused map, and the wheel over it.
    def view_box():
        return [float(v) for v in driver.execute_script(
            "return document.querySelector('#map-pane > svg').getAttribute('viewBox')").split()]
    whole = view_box()
    pane = driver.find_element(By.ID, "map-pane")
    pane.click()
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

    # The type filter leaves the locations alone.
    Select(driver.find_element(By.ID, "type-filter")).select_by_value("location")
    shown = driver.execute_script("""
        return Array.from(document.querySelectorAll('#plot g[data-at]'))
            .filter(g => getComputedStyle(g).display !== 'none').map(g => g.getAttribute('class'));""")
    check(len(shown) == locations and set(shown) == {"location"},
          f"the filter shows the {locations} locations: {len(shown)} {set(shown)}")
    check(policy_errors(driver) == [], f"no errors or policy breaches: {policy_errors(driver)}")

    # A longer file: only the lines in view (and a few around them) are elements of the page.
    subprocess.run([TEST_SCENERY, "--kind", "valid", "--size", "400000", "--seed", "3",
                    "--out", os.path.join(work, "long.scn")], check=True)
    open_page(driver, make_page(work, "long.scn", "long.html"))
    lines, elements = driver.execute_script(
        "return [JSON.parse(document.getElementById('viewer-data').textContent).lines,"
        " document.querySelectorAll('.listing-line').length]")
    check(lines > 5000 and elements < 200, f"{elements} line elements for {lines} lines")
    line = jump(driver, "$30000")
    found = re.match(r"^\s*([\d,]+)\s+\$[0-9A-F]+\s", line)
    check(found is not None, f"a far jump shows a line: {line!r}")
    position = int(found.group(1).replace(",", "")) if found else 0
    check(0 < 0x30000 - position < 64, f"the record at or before $30000 is picked: {position}")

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

print("FAILED" if failures else "passed", f"({len(failures)} failures)")
sys.exit(1 if failures else 0)
