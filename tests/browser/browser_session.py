"""One headless Chromium session driven by chromedriver, for the browser tests.

The sandbox is left off only for root, whom Chromium refuses to run with it; the profile is a
fresh folder of the test's own. A test without Selenium, the driver or the browser fails at once
and names the Debian package to install."""
import os
import shutil
import sys
import tempfile

PACKAGE_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                            "packages.txt")


def fail_needed(present_when, shown):
    """Ends the test: what the package list's row with this present-when column gives is missing."""
    package = "that no row of tools/packages.txt names"
    with open(PACKAGE_LIST, encoding="utf-8") as rows:
        for row in rows:
            fields = row.split()
            if len(fields) >= 3 and not fields[0].startswith("#") and fields[2] == present_when:
                package = fields[1]
                break
    print(f"{shown} is needed for this test (Debian package {package})")
    sys.exit(1)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    fail_needed("/usr/lib/python3/dist-packages/selenium/__init__.py", "selenium")


def start(width=1400, height=900):
    for program in ("chromium", "chromedriver"):
        if shutil.which(program) is None:
            fail_needed(program, program)
    driver_path = shutil.which("chromedriver")
    profile = tempfile.mkdtemp(prefix="terravex-chromium-")
    options = webdriver.ChromeOptions()
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                 "--force-device-scale-factor=1", f"--window-size={width},{height}",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    driver.set_page_load_timeout(60)
    return driver, profile


failures = []


def check(condition, what):
    """Records a failed check by what it says; the test goes on to the others."""
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def finish():
    """Ends the test with the count of failed checks: status 1 if there were any."""
    print("FAILED" if failures else "passed", f"({len(failures)} failures)")
    sys.exit(1 if failures else 0)


def stop(driver, profile):
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)
