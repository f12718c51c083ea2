"""The map of a comparison as headless Chromium draws it: for a generated file against a copy with
one record in a hundred changed, and against one with a record copied in, the page loads without
errors, every changed mark's group in the SVG holds a drawn sign of its change (the browser gives
it a box of its own size on the page), the pale marks of records that stayed draw at the opacity
the style gives them, and the key shows one row per change that occurs.

usage: diff_map_test.py TERRAVEX TEST_SCENERY SAMPLES_FOLDER"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session  # noqa: E402

TERRAVEX, TEST_SCENERY = sys.argv[1:3]
SIZE = 65536
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


work = tempfile.mkdtemp(prefix="terravex-diff-map-")
driver, profile = browser_session.start(1216, 924)
try:
    old = os.path.join(work, "old.scn")
    subprocess.run([TEST_SCENERY, "--kind", "valid", "--size", str(SIZE), "--seed", "1",
                    "--out", old], check=True)
    for edit, changes in (("change", {"changed", "changed-from"}), ("insert", {"added"})):
        new = os.path.join(work, f"{edit}.scn")
        subprocess.run([TEST_SCENERY, "--kind", "valid", "--size", str(SIZE), "--seed", "1",
                        "--edit", edit, "--out", new], check=True)
        svg = os.path.join(work, f"{edit}.svg")
        status = subprocess.run([TERRAVEX, "--diff", f"--map={svg}", old, new],
                                stdout=subprocess.DEVNULL).returncode
        check(status == 1, f"{edit}: the files differ (status {status})")
        driver.get("file://" + svg)
        found = driver.execute_script("""
            const changes = ['added', 'removed', 'changed', 'changed-from', 'moved'];
            const result = {};
            for (const change of changes) {
              const groups = Array.from(document.querySelectorAll('#plot g.' + change));
              const signed = groups.filter(g => {
                const sign = g.querySelector('use.sign');
                if (!sign) return false;
                const r = sign.getBoundingClientRect();
                return r.width >= 12 && r.width <= 30 && r.height >= 12 && r.height <= 30;
              });
              result[change] = [groups.length, signed.length];
            }
            const same = document.querySelector('#plot g.same');
            result.same_opacity = same ? getComputedStyle(same).opacity : null;
            result.key = Array.from(document.querySelectorAll('#key use.sign'))
                .map(u => u.getAttribute('href') || u.getAttribute('xlink:href'));
            return result;""")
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

print("FAILED" if failures else "passed", f"({len(failures)} failures)")
sys.exit(1 if failures else 0)
