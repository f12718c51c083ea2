"""The map of a comparison as headless Chromium draws it: for a generated file against a copy with
one record in a hundred changed, and against one with a record copied in, the page loads without
errors, every changed mark's group in the SVG holds a drawn sign of its change (the browser gives
it a box of its own size on the page), the pale marks of records that stayed draw at the opacity
the style gives them, and the key shows one row per change that occurs and fits on the page
(these files have every line colour).

usage: diff_map_test.py TERRAVEX TEST_SCENERY SAMPLES_FOLDER"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session  # noqa: E402
from browser_session import check  # noqa: E402

TERRAVEX, TEST_SCENERY = sys.argv[1:3]
SIZE = 65536


work = tempfile.mkdtemp(prefix="terravex-diff-map-")
driver, profile = browser_session.start(1216, 924)
try:
    def generated(name, size, seed, *edit):
        path = os.path.join(work, name)
        subprocess.run([TEST_SCENERY, "--kind", "valid", "--size", str(size), "--seed", str(seed),
                        *edit, "--out", path], check=True)
        with open(path, "rb") as data:
            return data.read()

    def written(name, data):
        path = os.path.join(work, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    base = generated("old.scn", SIZE, 1)
    parts = {seed: generated(f"part{seed}.scn", 16384, seed) for seed in (2, 4, 6, 7)}
    changed = generated("change.scn", SIZE, 1, "--edit", "change")
    pairs = [
        ("change", written("old.scn", base), written("change.scn", changed),
         {"changed", "changed-from"}),
        ("insert", written("old.scn", base),
         written("insert.scn", generated("insert.scn", SIZE, 1, "--edit", "insert")), {"added"}),
        # Files joined: one changed, one dropped, one added; the key then has a row per change
        # beside every kind, section and line colour.
        ("joined", written("joined-old.scn", base + parts[6] + parts[2] + parts[7]),
         written("joined-new.scn", changed + parts[2] + parts[6] + parts[4]),
         {"added", "removed", "changed", "changed-from"}),
    ]
    for edit, old, new, changes in pairs:
        svg = os.path.join(work, f"{edit}.svg")
        status = subprocess.run([TERRAVEX, "--diff", f"--map={svg}", old, new],
                                stdout=subprocess.DEVNULL).returncode
        check(status == 1, f"{edit}: the files differ (status {status})")
        driver.get("file://" + svg)
        found = driver.execute_script("""
            const changes = ['added', 'removed', 'changed', 'changed-from', 'moved'];
            const result = {};
            // The page is scaled to the window: a sign of 16 to 22 pixels is drawn at that scale.
            const page = document.documentElement;
            const scale = page.getBoundingClientRect().height / page.viewBox.baseVal.height;
            for (const change of changes) {
              const groups = Array.from(document.querySelectorAll('#plot g.' + change));
              const signed = groups.filter(g => {
                const sign = g.querySelector('use.sign');
                if (!sign) return false;
                const r = sign.getBoundingClientRect();
                const low = 14 * scale, high = 26 * scale;
                return r.width >= low && r.width <= high && r.height >= low && r.height <= high;
              });
              result[change] = [groups.length, signed.length];
            }
            const same = document.querySelector('#plot g.same');
            result.same_opacity = same ? getComputedStyle(same).opacity : null;
            result.key = Array.from(document.querySelectorAll('#key use.sign'))
                .map(u => u.getAttribute('href') || u.getAttribute('xlink:href'));
            const key = document.getElementById('key').getBBox();
            result.key_bottom = key.y + key.height;
            result.page_height = document.documentElement.viewBox.baseVal.height;
            return result;""")
        check(found["key_bottom"] <= found["page_height"],
              f"{edit}: the key fits on the page ({found['key_bottom']} of {found['page_height']})")
        errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        print(f"{edit}: {found}")
        check(errors == [], f"{edit}: no errors in the browser: {errors[:3]}")
        for change in changes:
            groups, signed = found[change]
            check(groups > 0, f"{edit}: some marks are {change}")
            check(signed == groups, f"{edit}: every {change} mark has its sign drawn "
                                    f"({signed} of {groups})")
        for change in {"added", "removed", "changed", "changed-from", "moved"} - changes:
            check(found[change][0] == 0, f"{edit}: no mark is {change}: {found[change]}")
        check(found["same_opacity"] == "0.35", f"{edit}: the same marks are pale: "
                                               f"{found['same_opacity']}")
        check(sorted(found["key"]) == sorted("#sign-" + c for c in changes),
              f"{edit}: the key has a sign for each change: {found['key']}")
finally:
    browser_session.stop(driver, profile)
    shutil.rmtree(work, ignore_errors=True)

browser_session.finish()
