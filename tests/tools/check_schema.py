#!/usr/bin/env python3
"""The layout schema that editors use, checked against the game's own reader.

  check_schema.py current LEVELCHECK DATA SCHEMA
      the committed schema is the one levelcheck generates from the field tables today
  check_schema.py agree LEVELCHECK DATA SCHEMA CASES WORK
      every shipped layout validates against the schema (Debian's python3-jsonschema), and on a
      table of edits to a good layout the schema and levelcheck agree: each bad edit is refused by
      both (levelcheck naming a line and column), each good one accepted by both
"""
import copy
import json
import pathlib
import subprocess
import sys

import jsonschema


def fail(message):
    print(message)
    sys.exit(1)


def levelcheck(tool, data, *args):
    return subprocess.run([tool, "--data", data, *args], capture_output=True, text=True)


def current(tool, data, schema_file):
    generated = levelcheck(tool, data, "--schema")
    if generated.returncode != 0:
        fail("levelcheck --schema failed:\n" + generated.stdout + generated.stderr)
    if json.loads(generated.stdout) != json.loads(pathlib.Path(schema_file).read_text()):
        fail(f"{schema_file} is not what the field tables say today; write it again with\n"
             f"  build/tools/levelcheck --schema > data/levels/layout.schema.json")
    print("the committed schema is current")


def edited(base, case):
    """The base layout with one edit: "set" a JSON pointer "to" a value, or "remove" it."""
    doc = copy.deepcopy(base)
    pointer = case.get("set", case.get("remove"))
    *parents, last = [p.replace("~1", "/").replace("~0", "~") for p in pointer.split("/")[1:]]
    target = doc
    for p in parents:
        target = target[int(p)] if isinstance(target, list) else target[p]
    key = int(last) if isinstance(target, list) else last
    if "set" in case:
        target[key] = case["to"]
    else:
        del target[key]
    return doc


def agree(tool, data, schema_file, cases_file, work):
    schema = json.loads(pathlib.Path(schema_file).read_text())
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    problems = []

    layouts = sorted(pathlib.Path(data, "levels", "LevelsRedZone").glob("*.json"))
    if not layouts:
        fail("no shipped layouts found")
    for layout in layouts:
        for error in validator.iter_errors(json.loads(layout.read_text())):
            problems.append(f"{layout.name}: the schema refuses a shipped layout at /{'/'.join(map(str, error.absolute_path))}: {error.message}")

    cases = json.loads(pathlib.Path(cases_file).read_text())
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    table = [("good", {"why": "the base layout as it is", "set": "/definition/startAge", "to": cases["base"]["definition"]["startAge"]})]
    table += [("bad", c) for c in cases["bad"]] + [("good", c) for c in cases["good"]]
    for i, (kind, case) in enumerate(table):
        doc = edited(cases["base"], case)
        file = work / f"case{i}.json"
        file.write_text(json.dumps(doc, indent=2))
        schema_refuses = not validator.is_valid(doc)
        run = levelcheck(tool, data, "--format", "json", str(file))
        try:
            found = json.loads(run.stdout)
        except ValueError:
            problems.append(f"{case['why']}: levelcheck --format json printed no JSON:\n{run.stdout}{run.stderr}")
            continue
        reader_refuses = run.returncode == 1 and len(found) > 0
        if run.returncode not in (0, 1) or (run.returncode == 0) != (len(found) == 0):
            problems.append(f"{case['why']}: levelcheck exited {run.returncode} with {len(found)} problems")
        for p in found:
            if set(p) != {"file", "line", "column", "element", "field", "message"} or p["line"] < 1 or p["column"] < 1:
                problems.append(f"{case['why']}: a problem without its place: {p}")
        want = kind == "bad"
        if schema_refuses != want or reader_refuses != want:
            problems.append(f"{case['why']} ({kind}): the schema {'refuses' if schema_refuses else 'accepts'} it, "
                            f"levelcheck {'refuses' if reader_refuses else 'accepts'} it {[p['message'] for p in found]}")
    if problems:
        fail("\n".join(problems))
    print(f"{len(layouts)} shipped layouts valid; schema and levelcheck agree on {len(table)} edits")


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "current":
        current(*sys.argv[2:])
    elif len(sys.argv) == 7 and sys.argv[1] == "agree":
        agree(*sys.argv[2:])
    else:
        fail(__doc__)
