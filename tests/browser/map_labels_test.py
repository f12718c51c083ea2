"""The labels of the SVG map as headless Chromium draws them: on the maps of generated files of
200 KiB and 1 MiB (crowded enough that many labels must be left out), no two labels' boxes, as
the browser measures them, overlap, while many labels are still drawn; every label is painted
over every mark (the browser finds the label itself at its centre); and the map of the larger
file says that it thinned its marks, over the whole range.

usage: map_labels_test.py TERRAVEX TEST_SCENERY SAMPLES_FOLDER [SIZE...]
(other sizes of generated file in bytes in place of the two, as for a check by hand)"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session  # noqa: E402
from browser_session import check  # noqa: E402

TERRAVEX, TEST_SCENERY, SAMPLES = sys.argv[1:4]
SIZES = [int(size) for size in sys.argv[4:]] or [204800, 1048576]


def overlapping_pair(boxes):
    """Two boxes (left, top, right, bottom) that overlap, or None: a sweep over their lefts."""
    boxes = sorted(boxes)
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            if b[0] >= a[2]:
                break
            if b[1] < a[3] and a[1] < b[3]:
                return a, b
    return None


work = tempfile.mkdtemp(prefix="terravex-labels-")
driver, profile = browser_session.start(1216, 924)
try:
    for size in SIZES:
        scenery = os.path.join(work, f"g{size}.scn")
        subprocess.run([TEST_SCENERY, "--kind", "valid", "--size", str(size), "--seed", "1",
                        "--out", scenery], check=True)
        svg = os.path.join(work, f"g{size}.svg")
        subprocess.run([TERRAVEX, "-q", f"--map={svg}", scenery], check=True)
        with open(svg, encoding="utf-8") as text:
            subtitle = re.search(r'class="subheading"[^>]*>([^<]*)<', text.read()).group(1)
        driver.get("file://" + svg)
        boxes, marks_with_labels = driver.execute_script("""
            const boxes = Array.from(document.querySelectorAll('text.label')).map(label => {
              const r = label.getBoundingClientRect();
              return [r.left, r.top, r.right, r.bottom];
            });
            return [boxes, document.querySelectorAll('g.ndb, g.vor, g.ils, g.marker').length];""")
        print(f"{size} bytes: {len(boxes)} labels drawn of {marks_with_labels}; {subtitle}")
        check(len(boxes) > 25, f"{size}: many labels are drawn ({len(boxes)})")
        check(len(boxes) < marks_with_labels, f"{size}: crowded labels are left out")
        covered = driver.execute_script("""
            return Array.from(document.querySelectorAll('text.label')).filter(label => {
              const r = label.getBoundingClientRect();
              const top = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
              return top !== label;
            }).map(label => label.textContent);""")
        check(covered == [], f"{size}: every label lies over every mark: covered {covered[:5]}")
        pair = overlapping_pair(boxes)
        check(pair is None, f"{size}: no two labels overlap: {pair}")
        check(subtitle.startswith(f"Positions 1 to {size}: "), f"{size}: the whole range: {subtitle}")
        if size > 1000000:
            check(subtitle.endswith(" drawn: one per cell where they crowd"),
                  f"{size}: the subtitle says the marks are thinned: {subtitle}")
finally:
    browser_session.stop(driver, profile)
    shutil.rmtree(work, ignore_errors=True)

browser_session.finish()
