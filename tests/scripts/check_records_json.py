"""Checks the JSON Lines of the built tool over scenery files: every line parses and validates
against doc/records.schema.json (one Draft202012Validator for all), the objects' bytes written at
their positions give the file back, each text is the listing's description of its record, and
--only and --summary agree with the full walk; no whole number is written with a point or exponent.

usage: check_records_json.py TERRAVEX SCHEMA FILE...
"""
import collections
import hashlib
import json
import re
import subprocess
import sys

import jsonschema

failures = []


def fail(file, message):
    failures.append(f"{file}: {message}")


def run(tool, *arguments):
    done = subprocess.run([tool, *arguments], capture_output=True, check=False)
    if done.returncode != 0:
        raise SystemExit(f"{tool} {' '.join(arguments)} failed: {done.stderr.decode()}")
    return done.stdout


def json_lines(validator, file, output):
    objects = []
    for number, line in enumerate(output.decode("utf-8").split("\n")[:-1], 1):
        reals = []
        value = json.loads(line, parse_float=lambda text: reals.append(text) or float(text))
        for text in reals:
            if float(text).is_integer() and abs(float(text)) < 2 ** 53:
                fail(file, f"line {number}: the whole number {text} is not written in digits")
        for error in validator.iter_errors(value):
            fail(file, f"line {number} ({value.get('kind')} {value.get('type', '')}): "
                       f"{error.message[:300]}")
        objects.append(value)
    return objects


def check_walk(file, data, objects):
    first, spans, end = objects[0], objects[1:-1], objects[-1]
    if first["kind"] != "file" or end["kind"] != "end" or end["status"] != "done":
        fail(file, "the first object is not the file's or the last not a done end")
    if first["length"] != len(data) or first["sha256"] != hashlib.sha256(data).hexdigest():
        fail(file, "the file object's length or digest is not the file's")
    # Every byte consumed is in exactly one object, in file order, and they give the file back.
    rebuilt = bytearray()
    for span in spans:
        if span["pos"] != len(rebuilt) + 1:
            fail(file, f"object at {span['pos']} does not follow the one before it")
            return
        rebuilt += bytes.fromhex(span["bytes"])
        if span["hex"] != f"{int(span['pos']):X}":
            fail(file, f"hex {span['hex']} is not the position {span['pos']}")
        reaches_past = span["pos"] + span["length"] - 1 > len(data)
        if span.get("cut", False) != reaches_past:
            fail(file, f"object at {span['pos']}: cut is {span.get('cut')}")
    if bytes(rebuilt[: len(data)]) != data or any(rebuilt[len(data):]):
        fail(file, "the objects' bytes do not give the file back")
    if end["records"] != sum(1 for s in spans if s["kind"] == "record"):
        fail(file, "the end object's record count is not the number of records")


def check_texts(file, objects, listing):
    lines = set(line.strip(" |") for line in listing.splitlines())
    text = "\n".join(lines)
    for span in objects[1:-1]:
        for line in span.get("text", "").split("\n"):
            if line and line not in text:
                fail(file, f"text {line!r} of the object at {span['pos']} is not in the listing")
                return


def counts(records):
    table = {}
    for record in records:
        entry = table.setdefault(record["type"], {"type": record["type"], "name": record["name"],
                                                  "count": 0, "bytes": 0, "first": record["pos"],
                                                  "last": 0, "not_listed": 0, "cut": 0})
        entry["count"] += 1
        entry["bytes"] += record["length"]
        entry["last"] = record["pos"]
        entry["not_listed"] += not record["listed"]
        entry["cut"] += record.get("cut", False)
    return [table[code] for code in sorted(table)]


def summary_rows(tsv):
    lines = tsv.decode().splitlines()
    if lines[0].split("\t") != ["file", "code", "name", "count", "bytes", "first", "last",
                                "not listed", "cut"]:
        raise SystemExit(f"unexpected summary heading {lines[0]!r}")
    rows = collections.defaultdict(list)
    for line in lines[1:]:
        label, code, name, *numbers = line.split("\t")
        count, size, first, last, not_listed, cut = map(int, numbers)
        rows[label].append({"type": code, "name": name, "count": count, "bytes": size,
                            "first": first, "last": last, "not_listed": not_listed, "cut": cut})
    return rows


ONLY = "05,1D,24-2A,geometry,FF"


def family_codes(tool, family):
    """The codes of a family's types, as --list-types shows them."""
    rows = [line.split() for line in run(tool, "--list-types").decode().splitlines()[1:]]
    return {row[0] for row in rows if len(row) > 2 and row[2] == family}


def check_only(tool, validator, file, objects):
    geometry = family_codes(tool, "geometry")

    def selected(code):
        return code in ("05", "1D", "FF") or 0x24 <= int(code, 16) <= 0x2A or code in geometry

    chosen = json_lines(validator, file, run(tool, f"--only={ONLY}", "--format=jsonl", "-c", "-q",
                                             file))
    expected = [o for o in objects[1:-1] if o["kind"] == "record" and selected(o["type"])]
    if chosen[1:-1] != expected:
        fail(file, "--only gives other records than the full walk filtered by type")
    listing = run(tool, f"--only={ONLY}", "-c", "-q", file).decode("cp437")
    prefixes = [int(m.group(1), 16) for m in
                re.finditer(r"^ *[\d,]+ +\$([0-9A-F]+) +\| ", listing, re.MULTILINE)]
    written = [o["pos"] for o in expected if o["listed"] or o["text"] or o["name"] == "unknown"]
    if prefixes != written:
        fail(file, "--only's text lists other records than the chosen types' that wrote a line")


def check_schema_refuses(validator, records):
    """A record is held to its own type's fields: each of these edits must fail validation."""
    import copy
    by_type = {r["type"]: r for r in records}
    vor, point = by_type.get("1D"), by_type.get("24")
    if not vor or not point:
        return
    edits = []
    edited = copy.deepcopy(vor); edited["fields"]["frequency"] = True
    edits.append(("a frequency that is no number", edited))
    edited = copy.deepcopy(vor); edited["fields"]["power"] = 1
    edits.append(("a field the type does not declare", edited))
    edited = copy.deepcopy(vor); edited["name"], edited["type"] = point["name"], point["type"]
    edits.append(("a point's name and code with a station's fields", edited))
    edited = copy.deepcopy(vor); edited["type"] = point["type"]
    edits.append(("a station's name with a point's code", edited))
    edited = copy.deepcopy(point); edited["fields"]["north"] = 1.5
    edits.append(("a coordinate word with a fraction", edited))
    for what, record in edits:
        if validator.is_valid(record):
            fail("schema", f"{what} validates")


def main():
    tool, schema_path, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    all_records = []
    for file in files:
        with open(file, "rb") as scenery:
            data = scenery.read()
        objects = json_lines(validator, file, run(tool, "--format=jsonl", "-c", "-q", file))
        check_walk(file, data, objects)
        check_texts(file, objects, run(tool, "-c", "-q", file).decode("cp437"))
        check_only(tool, validator, file, objects)
        records = [o for o in objects[1:-1] if o["kind"] == "record"]
        all_records += records
        if objects[-1]["types"] != counts(records):
            fail(file, "the end object's counts are not those of its records")
        tsv = summary_rows(run(tool, "--summary", "--no-listing", file))
        if tsv[file] != counts(records):
            fail(file, "--summary's table is not the count of the records")
        if file.endswith("cut.scn") and not records[-1].get("cut"):
            fail(file, "the record cut by the end of the file is not marked cut")
        if file.endswith("listed.scn"):
            # A record 49 lists 20 of its 32 bytes; a range record of another sub-type none.
            first, second = records[0], records[1]
            if (first["type"], first["length"], first["listed"]) != ("49", 32, False) or (
                    second["type"], second["length"], second["listed"]) != ("92", 6, False):
                fail(file, f"records 49 and 92 are {first} and {second}")
    check_schema_refuses(validator, all_records)
    total = summary_rows(run(tool, "--summary", "--no-listing", *files))["total"]
    # Over a batch the first and last positions are the lowest and highest of its files.
    expected = counts(all_records)
    for entry in expected:
        of_type = [r["pos"] for r in all_records if r["type"] == entry["type"]]
        entry["first"], entry["last"] = min(of_type), max(of_type)
    if total != expected:
        fail("batch", "--summary's total is not the count over every file")
    for failure in failures[:40]:
        print(failure)
    print(f"{len(files)} files checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
