"""The comparison's page as headless Chromium shows it, for a hand-made pair (two VORs moved, one
changed, one removed, one added; the old file's name holds markup) and a generated pair with one
record in a hundred changed: the page loads without errors and shows the names as text; each
kind of row has a sign and an edge of its own (so that it reads in grey); "Next change" steps
through every change, each time picking that change's rows in view and ringing exactly the marks
of their records; a click on a mark picks the row of its record; both sides stand within the
pane, with the byte column whole or narrowed; the rows of a long comparison are put into the page
only as they come near the view.

usage: diff_page_test.py TERRAVEX TEST_SCENERY SAMPLES_FOLDER"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_session  # noqa: E402
from browser_session import check  # noqa: E402

TERRAVEX, TEST_SCENERY = sys.argv[1:3]


RUNWAY = bytes.fromhex("03BE800331D2")
TAG = bytes.fromhex("0FC0A5B92EBA")
RANGE = bytes.fromhex("A00223FCFF0A")
TEN = bytes.fromhex("10B83F2697")
THREE_B = bytes.fromhex("3B88E39EAF")
# VORs at places far apart (the last byte moves the north), so that each mark has its own spot.
VORS = [bytes.fromhex("1D50170098AFFC006F99" + north) for north in ("03", "0A", "12", "1A", "22", "2A")]
OLD_NAME = "<i>old&amp;.scn"
# VORs 1 and 2 moved after the tag and the range, VOR 0 changed into VOR 5 (another place),
# VOR 3 removed and VOR 4 added.
HAND_MADE_OLD = RUNWAY + VORS[1] + VORS[2] + TAG + RANGE + THREE_B + VORS[0] + TEN + VORS[3] + RUNWAY
HAND_MADE_NEW = RUNWAY + TAG + RANGE + VORS[1] + VORS[2] + THREE_B + VORS[5] + TEN + RUNWAY + VORS[4]

# The sign each kind of row shows on the side it has.
SIGNS = {"removed": "-", "added": "+", "changed": "~", "moved-away": "<", "moved-in": ">"}

# Reads the page's state: the rows picked, whether they are in view, and the rings and the marks
# the picked rows name (a mark's key: "o" for the old file's removed and changed-from marks,
# else "n", and its record's position).
STATE = """
  const pane = document.getElementById('diff-pane').getBoundingClientRect();
  const keyOf = (mark) => (mark.classList.contains('removed') || mark.classList.contains('changed-from')
    ? 'o' : 'n') + Number(mark.dataset.at);
  const picked = Array.from(document.querySelectorAll('.row.picked'));
  const keys = new Set(picked.flatMap((row) => (row.dataset.marks || '').split(' ').filter(Boolean)));
  const marks = Array.from(document.querySelectorAll('#plot g[data-at]')).filter((m) => keys.has(keyOf(m)));
  const first = picked.length ? picked[0].getBoundingClientRect() : null;
  return {
    status: document.getElementById('status').textContent,
    message: document.getElementById('message').textContent,
    changes: picked.map((row) => row.dataset.change),
    kinds: picked.map((row) => row.className),
    keys: Array.from(keys),
    inView: first !== null && first.top >= pane.top && first.bottom <= pane.bottom,
    rings: document.querySelectorAll('#plot circle.ring').length,
    marks: marks.length,
  };"""


def step_through(driver, edit):
    """Steps through every change with the button; gives the kinds of rows met with rings."""
    total = int(driver.execute_script(
        "return document.getElementById('status').textContent").split()[0])
    check(total > 0, f"{edit}: the page counts its changes")
    ringed = set()
    for change in range(total):
        driver.find_element("id", "next").click()
        state = driver.execute_script(STATE)
        check(state["status"] == f"Change {change + 1} of {total}",
              f"{edit}: step {change + 1} says so: {state['status']}")
        check(state["changes"] and set(state["changes"]) == {str(change)},
              f"{edit}: step {change + 1} picks its change's rows: {state['changes']}")
        check(state["inView"], f"{edit}: change {change + 1} is scrolled into view")
        check(state["rings"] == state["marks"],
              f"{edit}: change {change + 1} rings its {state['marks']} marks: {state['rings']}")
        if state["rings"] > 0:
            ringed.update(kind.split()[1] for kind in state["kinds"])
    driver.find_element("id", "next").click()
    check(driver.execute_script(STATE)["status"] == f"Change {total} of {total}",
          f"{edit}: the last change stays picked past the end")
    return ringed


work = tempfile.mkdtemp(prefix="terravex-diff-page-")
driver, profile = browser_session.start(1216, 924)
try:
    def written(name, data):
        path = os.path.join(work, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def page_of(edit, old, new):
        page = os.path.join(work, f"{edit}.html")
        status = subprocess.run([TERRAVEX, "--diff", f"--html={page}", old, new],
                                stdout=subprocess.DEVNULL).returncode
        check(status == 1, f"{edit}: the files differ (status {status})")
        driver.get("file://" + page)
        driver.execute_script("return 0")
        return page

    # The hand-made pair: names, signs, edges, steps and clicks on the marks.
    page_of("hand-made", written(OLD_NAME, HAND_MADE_OLD), written("new.scn", HAND_MADE_NEW))
    shown = driver.execute_script("""
      const kinds = ['removed', 'added', 'changed', 'moved-away', 'moved-in'];
      const rows = {};
      for (const kind of kinds) {
        const row = document.querySelector('#rows .row.' + kind);
        if (!row) continue;
        rows[kind] = {
          signs: Array.from(row.querySelectorAll('.sign')).map((s) => s.textContent).filter((s) => s.trim()),
          edge: getComputedStyle(row).borderLeftStyle,
        };
      }
      return { rows, heading: document.getElementById('heading').textContent,
               oldHead: document.getElementById('old-head').textContent,
               markup: document.querySelectorAll('header i, #side-heads i').length };""")
    print("hand-made:", shown)
    check(OLD_NAME in shown["heading"] and OLD_NAME in shown["oldHead"],
          f"hand-made: the old file's name is shown as text: {shown['heading']}")
    check(shown["markup"] == 0, "hand-made: the old file's name makes no element")
    check(sorted(shown["rows"]) == sorted(SIGNS), f"hand-made: every kind of row: {shown['rows']}")
    for kind, row in shown["rows"].items():
        check(set(row["signs"]) == {SIGNS[kind]}, f"hand-made: {kind} rows sign {row['signs']}")
    edges = [row["edge"] for row in shown["rows"].values()]
    check(len(set(edges) - {"dotted"}) == len(edges) - edges.count("dotted"),
          f"hand-made: removed, added and changed rows have edges of their own: {edges}")
    # Both sides stand in the pane's width, and the byte column's forms leave each line whole or
    # narrow its bytes alone.
    sides = driver.execute_script("""
      const pane = document.getElementById('diff-pane').getBoundingClientRect();
      const side = document.querySelector('#rows .row.added .side.new').getBoundingClientRect();
      const texts = () => Array.from(document.querySelectorAll('#rows .side[title]'))
        .map((half) => [half.title, half.querySelector('.text').textContent]);
      const narrow = texts();
      const select = document.getElementById('bytes');
      select.value = 'all';
      select.dispatchEvent(new Event('change'));
      const all = texts();
      return { newLeft: side.left, newRight: side.right, paneRight: pane.right, narrow, all };""")
    check(sides["newLeft"] < sides["paneRight"] - 200,
          f"hand-made: the new side stands within the pane: {sides['newLeft']} of {sides['paneRight']}")
    check(sides["all"] and all(whole == shown for whole, shown in sides["all"]),
          f"hand-made: with all bytes each line is whole: {sides['all'][:2]}")
    check(sides["narrow"] and all(len(shown) < len(whole) and shown.split("|")[0] == whole.split("|")[0]
                                  for whole, shown in sides["narrow"] if "1D 50 17 00 98" in whole),
          f"hand-made: with the first four bytes a VOR's line is narrowed: {sides['narrow'][:2]}")
    ringed = step_through(driver, "hand-made")
    check({"removed", "added", "changed", "moved-in"} <= ringed,
          f"hand-made: the changes of every kind ring their marks: {ringed}")

    # A click on each mark of the map picks the row of its record.
    marks = driver.execute_script(
        "return Array.from(document.querySelectorAll('#plot g[data-at]')).length")
    check(marks >= 6, f"hand-made: the map has the VORs' marks ({marks})")
    for index in range(marks):
        clicked = driver.execute_script("""
          const mark = document.querySelectorAll('#plot g[data-at]')[arguments[0]];
          const box = (mark.querySelector('use, circle.dot') || mark).getBoundingClientRect();
          const at = { clientX: box.x + box.width / 2, clientY: box.y + box.height / 2, bubbles: true };
          document.getElementById('map-pane').dispatchEvent(new MouseEvent('click', at));
          const old = mark.classList.contains('removed') || mark.classList.contains('changed-from');
          return { key: (old ? 'o' : 'n') + Number(mark.dataset.at), classes: mark.getAttribute('class') };""",
                                         index)
        state = driver.execute_script(STATE)
        check(clicked["key"] in state["keys"] and state["inView"],
              f"hand-made: a click on the mark {clicked} picks its row: {state}")

    # The generated pair: rows put in as they come near, every change stepped through.
    generated = []
    for name, edit in (("base.scn", ()), ("change.scn", ("--edit", "change"))):
        path = os.path.join(work, name)
        subprocess.run([TEST_SCENERY, "--kind", "valid", "--size", "65536", "--seed", "1", *edit,
                        "--out", path], check=True)
        generated.append(path)
    page_of("one in a hundred changed", *generated)
    blocks = driver.execute_script("""
      const blocks = Array.from(document.querySelectorAll('#rows .block'));
      return [blocks.length, blocks.filter((b) => b.children.length === 0).length];""")
    check(blocks[0] > 2 and blocks[1] > 0,
          f"one in a hundred changed: blocks far from the view are left empty: {blocks}")
    step_through(driver, "one in a hundred changed")
    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    check(errors == [], f"no errors in the browser: {errors[:3]}")
finally:
    browser_session.stop(driver, profile)
    shutil.rmtree(work, ignore_errors=True)

browser_session.finish()
