#!/usr/bin/python3
"""tools/compare-builds finds a program identical to itself, and names the run where another
program changes one byte of its output or of a file it writes.

    compare_builds_test.py COMPARE_BUILDS TERRAVEX
"""
import os
import subprocess
import sys
import tempfile

TOOL, TERRAVEX = sys.argv[1], os.path.abspath(sys.argv[2])

# Runs the program, then changes one byte: of its standard output for --version, or of the
# listing it left in the folder.
WRAPPER = """#!/usr/bin/python3
import glob, subprocess, sys
p = subprocess.run([{program!r}] + sys.argv[1:], capture_output=True)
out = bytearray(p.stdout)
if {fault!r} == "stdout" and sys.argv[1:] == ["--version"]:
    out[0] ^= 1
for name in glob.glob("*.cod") if {fault!r} == "listing" else []:
    data = bytearray(open(name, "rb").read())
    data[len(data) // 2] ^= 1
    open(name, "wb").write(data)
sys.stdout.buffer.write(out)
sys.stderr.buffer.write(p.stderr)
sys.exit(p.returncode)
"""

failures = []


def compare(new, *options):
    p = subprocess.run([sys.executable, TOOL, *options, TERRAVEX, new], capture_output=True, text=True)
    return p.returncode, p.stdout


def expect(what, condition, output):
    if not condition:
        failures.append(f"{what}\n{output}")


status, out = compare(TERRAVEX, "--subset", "1")
last = out.strip().splitlines()[-1] if out.strip() else ""
identical, _, total = last.partition(" ")[0].partition("/")
expect("the program against itself: status 0, every run identical",
       status == 0 and identical == total and int(total) > 100 and "DIFF" not in out, out)

with tempfile.TemporaryDirectory() as folder:
    for fault, runs, named in [
        ("stdout", "^cli (version|help)$", "DIFF cli version ['0:stdout']"),
        ("listing", "^(cli version|dialogue lake\\.scn 1-.*)$", "DIFF dialogue lake.scn 1-3082 ['file:lake.cod']"),
    ]:
        wrapper = os.path.join(folder, f"terravex-{fault}")
        with open(wrapper, "w") as f:
            f.write(WRAPPER.format(program=TERRAVEX, fault=fault))
        os.chmod(wrapper, 0o755)
        status, out = compare(wrapper, "--only", runs)
        expect(f"one byte changed ({fault}): status 1, the run named, one of two identical",
               status == 1 and named in out and "1/2 runs identical" in out, out)

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
