"""One headless Chromium session driven by chromedriver, for the browser tests.

The sandbox is left off only for root, whom Chromium refuses to run with it; the profile is a
fresh folder of the test's own. A test without Selenium or the driver is skipped (status 77)."""
import os
import shutil
import sys
import tempfile

SKIPPED = 77

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(SKIPPED)


def start(width=1400, height=900):
    driver_path = shutil.which("chromedriver")
    if driver_path is None:
        print("chromedriver (chromium-driver) is not installed: skipped")
        sys.exit(SKIPPED)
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


def stop(driver, profile):
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)
