"""Validates a JSON Lines file against doc/records.schema.json with jsonschema's 2020-12
validator and prints how many lines a second it checks: the best of RUNS passes over the lines,
already parsed, so that what is timed is the validation alone. Any line that does not validate
fails the run.

usage: schema_speed.py SCHEMA JSONL [RUNS]
"""
import json
import sys
import time

import jsonschema


def main():
    schema_path, lines_path = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator = jsonschema.Draft202012Validator(schema)
    with open(lines_path, encoding="utf-8") as lines_file:
        objects = [json.loads(line) for line in lines_file]
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        for number, value in enumerate(objects, 1):
            error = next(validator.iter_errors(value), None)
            if error is not None:
                raise SystemExit(f"{lines_path}:{number}: {error.message[:300]}")
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"{len(objects)} lines, best of {runs}: {best:.3f} s, {len(objects) / best:,.0f} lines/s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
