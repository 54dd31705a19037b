#!/usr/bin/env python3
"""Prepares the untimed parts of one benchmark case.

For a query of generate.py and the data folder of one N it writes into WORK:
  floor_rows.txt  the rows the query's result holds before duplicates are
                  removed, one per line, in no particular order: the input of
                  the floor's `sort -u`
  sqlite.sql      a sqlite3 script that imports the query's tables from their
                  CSV files as TEXT, runs bench/sql/<query>.sql and writes the
                  rows to WORK/sqlite.out
Rows are handled as bytes, so every comparison is unsigned byte order.
"""

import argparse
import os
import sys

from generate import QUERIES, SCHEMAS

BENCH = os.path.dirname(os.path.abspath(__file__))


def read_rows(data, table):
    with open(os.path.join(data, table + ".csv"), "rb") as rows:
        return rows.read().split(b"\n")[:-1]


def fields(row):
    return row.split(b",")


def select_rows(data):
    # select(R,AND(EQ(a,b),LT(c,d)))
    result = []
    for row in read_rows(data, "R"):
        a, b, c, d = fields(row)
        if a == b and c < d:
            result.append(row)
    return result


def project_rows(data):
    # project(R,b,d)
    result = []
    for row in read_rows(data, "R"):
        _, b, _, d = fields(row)
        result.append(b + b"," + d)
    return result


def union_rows(data):
    return read_rows(data, "R") + read_rows(data, "S")


def minus_rows(data):
    right = set(read_rows(data, "S"))
    return [row for row in read_rows(data, "R") if row not in right]


def intersect_rows(data):
    right = set(read_rows(data, "S"))
    return [row for row in read_rows(data, "R") if row in right]


def product_rows(data):
    right = read_rows(data, "Y")
    return [left + b"," + other for left in read_rows(data, "X") for other in right]


def bare_rows(data):
    return read_rows(data, "R")


def nested_rows(data):
    # project(rename(select(minus(union(R,S),select(S,LT(c,d))),
    #   OR(EQ(a,b),GTE(c,d))),T(w,x,y,z)),w,x,z)
    s_rows = read_rows(data, "S")
    removed = set()
    for row in s_rows:
        _, _, c, d = fields(row)
        if c < d:
            removed.add(row)
    result = []
    for row in read_rows(data, "R") + s_rows:
        if row in removed:
            continue
        a, b, c, d = fields(row)
        if a == b or c >= d:
            result.append(a + b"," + b + b"," + d)
    return result


FLOOR_ROWS = {
    "select": select_rows,
    "project": project_rows,
    "union": union_rows,
    "minus": minus_rows,
    "intersect": intersect_rows,
    "product": product_rows,
    "bare": bare_rows,
    "nested": nested_rows,
}


def sql_text(path):
    """A path as a quoted sqlite3 dot-command argument."""
    return "'" + path.replace("'", "''") + "'"


def write_sqlite_script(name, tables, data, work):
    lines = [".bail on"]
    for table in tables:
        schema = SCHEMAS[table]
        columns = schema[schema.index("(") + 1 : -1].split(",")
        names = ", ".join(column.split(" ")[0] + " TEXT" for column in columns)
        lines.append(f"CREATE TABLE {table}({names});")
        lines.append(
            f".import --csv {sql_text(os.path.join(data, table + '.csv'))} {table}"
        )
    lines += [
        ".headers off",
        ".mode list",
        ".separator ,",
        f".output {sql_text(os.path.join(work, 'sqlite.out'))}",
    ]
    with open(os.path.join(BENCH, "sql", name + ".sql"), encoding="ascii") as query:
        lines.append(query.read().rstrip("\n"))
    lines.append(".output stdout")
    with open(os.path.join(work, "sqlite.sql"), "w", encoding="ascii") as script:
        script.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("query", choices=[name for name, _, _ in QUERIES])
    parser.add_argument("data", help="the data folder of one N (bench/data/N)")
    parser.add_argument("work", help="the folder to write into")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    tables = next(tables for name, _, tables in QUERIES if name == args.query)
    rows = FLOOR_ROWS[args.query](args.data)
    with open(os.path.join(args.work, "floor_rows.txt"), "wb") as out:
        for start in range(0, len(rows), 1 << 16):
            out.write(b"\n".join(rows[start : start + (1 << 16)]) + b"\n")
    write_sqlite_script(args.query, tables, args.data, args.work)


if __name__ == "__main__":
    sys.exit(main())
