"""Times headless Chromium opening a viewer page until its first listing lines are shown: the
median of RUNS openings, each in the same browser session, in milliseconds.

usage: viewer_open.py PAGE.html RUNS"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "browser"))
import browser_session  # noqa: E402

PAGE, RUNS = os.path.abspath(sys.argv[1]), int(sys.argv[2])
SHOWN = "return document.getElementById('listing-pane').dataset.shown === 'lines'"
POLL_SECONDS = 0.005

driver, profile = browser_session.start()
try:
    times = []
    for _ in range(RUNS):
        driver.get("about:blank")
        start = time.perf_counter()
        driver.get("file://" + PAGE)
        while not driver.execute_script(SHOWN):
            if time.perf_counter() - start > 60:
                sys.exit("viewer_open.py: the page showed no lines within 60 s")
            time.sleep(POLL_SECONDS)
        times.append((time.perf_counter() - start) * 1000)
    print(f"{statistics.median(times):.0f}")
finally:
    browser_session.stop(driver, profile)
