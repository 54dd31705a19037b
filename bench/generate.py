#!/usr/bin/env python3
"""Writes the benchmark inputs: one relalg input file per query, for N rows.

The data is a pure function of N: every random byte comes from SHAKE-128 over
a fixed seed, a table tag and a chunk number, so two runs (on any machine and
any Python 3.9+) write byte-identical files.

Tables (all values are short texts without quotes or commas):
  R(a,b,c,d)  N rows; a and b short alphanumeric texts, b equal to a in about
              40% of the rows, c a number 0..999999 and d a number 0..999;
              about 5% of the rows repeat an earlier row.
  S(a,b,c,d)  N rows built like R: about half of them are rows of R (R's row
              at the same position), the rest are fresh; then about 5% of
              the rows repeat an earlier row of S.
  X(a,b,c,d)  1000 rows, Y(e,f,g,h) 3000 rows, built like R, for product
              (other sizes with --product-rows).

Written to OUT/N/ (default bench/data/N/):
  <query>.txt   one input file per query (only the tables that query uses)
  R.csv S.csv X.csv Y.csv   the rows of each table, as they stand in the inputs
  queries.txt   "<query name> <query text>" per line
"""

import argparse
import hashlib
import os
import shutil
import sys
import time
from array import array

SEED = "relalg-bench-1"
CHUNK_ROWS = 1 << 16
ALNUM = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
NAME_POOL_SIZE = 1 << 16

SCHEMAS = {
    "R": "R(a text,b text,c int,d int)",
    "S": "S(a text,b text,c int,d int)",
    "X": "X(a text,b text,c int,d int)",
    "Y": "Y(e text,f text,g int,h int)",
}

# Query name, query text, tables the input holds (in this order).
QUERIES = [
    ("select", "select(R,AND(EQ(a,b),LT(c,d)))", ["R"]),
    ("project", "project(R,b,d)", ["R"]),
    ("union", "union(R,S)", ["R", "S"]),
    ("minus", "minus(R,S)", ["R", "S"]),
    ("intersect", "intersect(R,S)", ["R", "S"]),
    ("product", "product(X,Y)", ["X", "Y"]),
    ("bare", "R", ["R"]),
    (
        "nested",
        "project(rename(select(minus(union(R,S),select(S,LT(c,d))),"
        "OR(EQ(a,b),GTE(c,d))),T(w,x,y,z)),w,x,z)",
        ["R", "S"],
    ),
]


def random_bytes(tag, index, size):
    """size deterministic pseudo-random bytes for (tag, index)."""
    return hashlib.shake_128(f"{SEED}/{tag}/{index}".encode()).digest(size)


def unsigned_array(code, data):
    """data read as little-endian unsigned integers of the array type code."""
    values = array(code)
    values.frombytes(data)
    if sys.byteorder == "big":
        values.byteswap()
    return values


def make_name_pool():
    """NAME_POOL_SIZE alphanumeric names of 2 to 4 characters."""
    raw = random_bytes("names", 0, NAME_POOL_SIZE * 5)
    pool = []
    for i in range(NAME_POOL_SIZE):
        piece = raw[i * 5 : i * 5 + 5]
        length = 2 + piece[0] % 3
        pool.append("".join(ALNUM[byte % 62] for byte in piece[1 : 1 + length]))
    return pool


NAMES = make_name_pool()
assert array("H").itemsize == 2 and array("I").itemsize == 4


def fresh_rows(tag, chunk, count):
    """count distinct-looking rows of the R shape for chunk number chunk of tag."""
    raw = random_bytes(tag, chunk, count * 11)
    cut = [0, 2, 4, 8, 10, 11]
    part = [raw[cut[i] * count : cut[i + 1] * count] for i in range(len(cut) - 1)]
    first = unsigned_array("H", part[0])
    second = unsigned_array("H", part[1])
    numbers = unsigned_array("I", part[2])
    smalls = unsigned_array("H", part[3])
    same = part[4]
    names = NAMES
    return [
        f"{names[x]},{names[x] if s < 102 else names[y]},{z % 1000000},{w % 1000}"
        for x, y, z, w, s in zip(first, second, numbers, smalls, same)
    ]


def add_repeats(tag, chunk, rows):
    """Makes about 5% of the rows a copy of an earlier row of the chunk."""
    count = len(rows)
    raw = random_bytes(tag + "-repeat", chunk, count * 3)
    repeat = raw[:count]
    source = unsigned_array("H", raw[count:])
    for i in range(1, count):
        if repeat[i] < 13:
            rows[i] = rows[source[i] % i]
    return rows


def chunk_sizes(total):
    done = 0
    while done < total:
        size = min(CHUNK_ROWS, total - done)
        yield done // CHUNK_ROWS, size
        done += size


def write_rows(path, chunks):
    with open(path, "w", encoding="ascii", newline="\n") as out:
        for rows in chunks:
            out.write("\n".join(rows))
            out.write("\n")


def write_tables(directory, count, left_rows, right_rows):
    def r_chunk(chunk, size):
        return add_repeats("R", chunk, fresh_rows("R", chunk, size))

    def s_chunks():
        # Each position takes R's row or a fresh one, then S gets its own repeats.
        for chunk, size in chunk_sizes(count):
            from_r = r_chunk(chunk, size)
            fresh = fresh_rows("S", chunk, size)
            pick = random_bytes("S-pick", chunk, size)
            mixed = [r if p < 128 else f for r, f, p in zip(from_r, fresh, pick)]
            yield add_repeats("S", chunk, mixed)

    def small_table(tag, size):
        return [add_repeats(tag, 0, fresh_rows(tag, 0, size))]

    write_rows(
        os.path.join(directory, "R.csv"),
        (r_chunk(chunk, size) for chunk, size in chunk_sizes(count)),
    )
    write_rows(os.path.join(directory, "S.csv"), s_chunks())
    write_rows(os.path.join(directory, "X.csv"), small_table("X", left_rows))
    write_rows(os.path.join(directory, "Y.csv"), small_table("Y", right_rows))


def write_input(directory, name, query, tables):
    """The input file: the query, then one block per table (schema, rows)."""
    with open(os.path.join(directory, name + ".txt"), "wb") as out:
        out.write(query.encode() + b"\n")
        for table in tables:
            out.write(b"\n" + SCHEMAS[table].encode() + b"\n")
            with open(os.path.join(directory, table + ".csv"), "rb") as rows:
                shutil.copyfileobj(rows, out, 1 << 24)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("rows", type=int, help="N, the number of rows of R and S")
    parser.add_argument(
        "--out",
        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "data"),
        help="parent folder of the N/ folder (default: bench/data)",
    )
    parser.add_argument(
        "--product-rows",
        default="1000,3000",
        help="rows of X and of Y (default: 1000,3000)",
    )
    args = parser.parse_args()
    try:
        left_rows, right_rows = (int(part) for part in args.product_rows.split(","))
    except ValueError:
        parser.error("--product-rows takes two numbers: LEFT,RIGHT")
    if args.rows < 1 or left_rows < 1 or right_rows < 1:
        parser.error("row counts must be at least 1")
    directory = os.path.join(args.out, str(args.rows))
    os.makedirs(directory, exist_ok=True)
    started = time.monotonic()
    write_tables(directory, args.rows, left_rows, right_rows)
    for name, query, tables in QUERIES:
        write_input(directory, name, query, tables)
    with open(os.path.join(directory, "queries.txt"), "w", encoding="ascii") as out:
        for name, query, _ in QUERIES:
            out.write(f"{name} {query}\n")
    print(
        f"generate: N={args.rows} -> {directory} in {time.monotonic() - started:.1f} s",
        file=sys.stderr,
    )


if __name__ == "__main__":
    main()
