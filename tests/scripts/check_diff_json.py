"""Checks the JSON Lines of the built tool's comparison of pairs of scenery files: every line
parses and validates against doc/diff.schema.json (its records against doc/records.schema.json),
each kind of change is met over the pairs, every member the diff schema names is written by some
line (so that the schema and the writer cannot drift apart: a member the writer adds fails the
schema's closed objects, a member it drops leaves the schema's unmet), the first object names
both files and the last gives the counts of the objects between, each record's bytes are the
bytes of its file at its position, each field change names values the two records hold, and the
exit status is 0 for the same records and 1 otherwise.

usage: check_diff_json.py TERRAVEX DOC_FOLDER OLD NEW [OLD NEW]...
"""
import json
import pathlib
import subprocess
import sys

import jsonschema

failures = []
# The kinds of change met over all pairs: each must be met, so that each is checked.
kinds_met = set()
# The members of the diff schema's objects met over all pairs, as (object's place, member).
members_met = set()


def fail(pair, message):
    failures.append(f"{pair}: {message}")


def validator(doc):
    diff_schema = json.loads((doc / "diff.schema.json").read_text())
    records_schema = json.loads((doc / "records.schema.json").read_text())
    base = (doc / "diff.schema.json").resolve().as_uri()
    store = {(doc / "records.schema.json").resolve().as_uri(): records_schema}
    resolver = jsonschema.RefResolver(base, diff_schema, store=store)
    jsonschema.Draft202012Validator.check_schema(diff_schema)
    return jsonschema.Draft202012Validator(diff_schema, resolver=resolver)


def local_part(schema, node, place):
    """The node a local $ref names, and its place; other nodes as they are."""
    ref = node.get("$ref", "")
    if ref.startswith("#/$defs/"):
        name = ref[len("#/$defs/"):]
        return schema["$defs"][name], f"#/$defs/{name}"
    return node, place


def schema_members(schema):
    """Every (object's place, member) of the diff schema's own objects."""
    members = set()

    def visit(node, place):
        if not isinstance(node, dict):
            return
        for key, value in node.get("properties", {}).items():
            members.add((place, key))
            visit(value, f"{place}/properties/{key}")
        if "items" in node:
            visit(node["items"], f"{place}/items")
        for i, alternative in enumerate(node.get("oneOf", [])):
            visit(alternative, f"{place}/oneOf/{i}")

    visit(schema, "#")
    for name, node in schema["$defs"].items():
        visit(node, f"#/$defs/{name}")
    return members


def note_members(check, schema, node, place, value):
    """Notes the members of `value` against the diff schema's node that describes it."""
    node, place = local_part(schema, node, place)
    for part in node.get("allOf", []):
        if "if" in part and check.evolve(schema=part["if"]).is_valid(value):
            note_members(check, schema, part["then"], place, value)
    for i, alternative in enumerate(node.get("oneOf", [])):
        if check.evolve(schema=alternative).is_valid(value):
            note_members(check, schema, alternative, f"{place}/oneOf/{i}", value)
    if isinstance(value, dict):
        for key, member in value.items():
            if key in node.get("properties", {}):
                members_met.add((place, key))
                note_members(check, schema, node["properties"][key],
                             f"{place}/properties/{key}", member)
    if isinstance(value, list) and "items" in node:
        for item in value:
            note_members(check, schema, node["items"], f"{place}/items", item)


def check_record(pair, record, data):
    if "bytes" not in record:
        return
    at = int(record["pos"]) - 1
    length = len(data)
    held = bytes.fromhex(record["bytes"])
    expected = data[at:at + len(held)] + bytes(max(0, at + len(held) - length))
    if held != expected:
        fail(pair, f"the bytes at {record['pos']} are not the file's")


def check_pair(check, tool, old, new):
    pair = f"{old} {new}"
    done = subprocess.run([tool, "--diff", "--format=jsonl", old, new], capture_output=True,
                          check=False)
    if done.returncode not in (0, 1) or done.stderr:
        fail(pair, f"status {done.returncode}: {done.stderr.decode()}")
        return
    objects = []
    for number, line in enumerate(done.stdout.decode("utf-8").split("\n")[:-1], 1):
        value = json.loads(line)
        for error in check.iter_errors(value):
            fail(pair, f"line {number} ({value.get('kind')}): {error.message[:300]}")
        note_members(check, check.schema, check.schema, "#", value)
        objects.append(value)
    first, changes, end = objects[0], objects[1:-1], objects[-1]
    if first["kind"] != "diff" or end["kind"] != "end":
        fail(pair, "the first object is not the files' or the last not the end")
        return
    datas = {"old": pathlib.Path(old).read_bytes(), "new": pathlib.Path(new).read_bytes()}
    for side in ("old", "new"):
        if first[side]["length"] != len(datas[side]):
            fail(pair, f"the {side} file's length is not its own")
    counts = {kind: 0 for kind in ("removed", "added", "changed", "moved")}
    for change in changes:
        counts[change["kind"]] += 1
        kinds_met.add(change["kind"])
        for side in ("old", "new"):
            check_record(pair, change[side], datas[side])
        for item in change.get("changes", []):
            if "field" not in item:
                continue
            for side in ("old", "new"):
                fields = change[side]["fields"]
                if fields.get(item["field"]) != item[side]:
                    fail(pair, f"field {item['field']} is not the {side} record's value")
    for kind, count in counts.items():
        if end[kind] != count:
            fail(pair, f"the end counts {end[kind]} {kind}, the objects {count}")
    same = not changes
    if end["same"] != same or done.returncode != (0 if same else 1):
        fail(pair, f"status {done.returncode} and same {end['same']} for {len(changes)} changes")


def main():
    tool, doc, files = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3:]
    check = validator(doc)
    pairs = list(zip(files[0::2], files[1::2]))
    for old, new in pairs:
        check_pair(check, tool, old, new)
    for kind in ("removed", "added", "changed", "moved"):
        if kind not in kinds_met:
            fail("all pairs", f"no object of kind {kind}")
    for place, member in sorted(schema_members(check.schema) - members_met):
        fail("all pairs", f"the schema's member {member} of {place} is never written")
    for failure in failures[:50]:
        print(failure)
    print(f"{len(pairs)} pairs checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
