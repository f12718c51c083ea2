"""Opens the viewer page of a 16 MiB scenery file in headless Chromium, at the browser's own
height cap, and reaches the listing's end: the scroll bar's end shows its last line, and the
position box, given the last byte, shows the last record's line among the last lines. Prints the
lines, the scroll range and the seconds each took; fails when either is not shown.

usage: viewer_end.py TERRAVEX SCENERY.scn"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "browser"))
import browser_session  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

TERRAVEX, SCENERY = (os.path.abspath(path) for path in sys.argv[1:3])
LINE_IN_VIEW = """
    const pane = document.getElementById('listing-pane').getBoundingClientRect();
    const element = document.querySelector(`.listing-line[data-line="${arguments[0]}"]`);
    if (!element || element.hidden || element.textContent === '') return null;
    const r = element.getBoundingClientRect();
    return r.top >= pane.top && r.bottom <= pane.bottom ? element.textContent : null;"""

LAST_LINES = 10  # the last record's line is among these

work = tempfile.mkdtemp(prefix="terravex-viewer-end-")
driver, profile = browser_session.start()
try:
    shutil.copy(SCENERY, os.path.join(work, "end.scn"))
    subprocess.run([TERRAVEX, "-q", "--html=end.html", "end.scn"], cwd=work, check=True)
    with open(os.path.join(work, "end.cod"), encoding="latin-1", newline="") as listing:
        last_line = listing.read().rstrip("\r\n").split("\r\n")[-1]
    last_byte = os.path.getsize(SCENERY)
    start = time.perf_counter()
    driver.get("file://" + os.path.join(work, "end.html"))
    WebDriverWait(driver, 120).until(
        lambda d: d.execute_script("return document.getElementById('listing-pane').dataset.shown"))
    opened = time.perf_counter() - start
    lines, scroll_range = driver.execute_script(
        "return [JSON.parse(document.getElementById('viewer-data').textContent).lines,"
        " document.getElementById('listing-pane').scrollHeight]")
    start = time.perf_counter()
    driver.execute_script("const p = document.getElementById('listing-pane'); p.scrollTop = p.scrollHeight;")
    by_scroll = WebDriverWait(driver, 60).until(lambda d: d.execute_script(LINE_IN_VIEW, lines - 1))
    scrolled = time.perf_counter() - start
    driver.execute_script("const p = document.getElementById('listing-pane'); p.scrollTop = 0;")
    start = time.perf_counter()
    box = driver.find_element(By.ID, "jump")
    box.send_keys(str(last_byte), Keys.ENTER)
    PICKED = """
        const picked = document.querySelector('.listing-line.picked');
        return picked && picked.textContent !== '' && [Number(picked.dataset.line), picked.textContent];"""
    picked_line, picked_text = WebDriverWait(driver, 60).until(lambda d: d.execute_script(PICKED))
    by_box = driver.execute_script(LINE_IN_VIEW, picked_line) == picked_text and picked_line >= lines - LAST_LINES
    jumped = time.perf_counter() - start
finally:
    browser_session.stop(driver, profile)
    shutil.rmtree(work, ignore_errors=True)

print(f"{lines} lines in a scroll range of {scroll_range} px (the page at {lines * 16} px);"
      f" opened in {opened:.1f} s")
print(f"  the scroll bar's end shows the last line in {scrolled:.2f} s: {by_scroll == last_line}")
print(f"  the position box ({last_byte}) shows line {picked_line + 1} in {jumped:.2f} s: {by_box}")
sys.exit(0 if by_scroll == last_line and by_box else 1)
