# Build, run and test relalg. `make test` is what CI runs; it installs what it needs.
JOBS ?= $(shell nproc)
EXAMPLE ?= examples/employees.txt

.PHONY: all build run test test-release test-sanitize test-portable test-windows test-web web fuzz-smoke bench-smoke deps deps-build deps-web test-sql-large clean

all: build

deps:
	scripts/install-deps.sh
	scripts/install-node-deps.sh

deps-build:
	scripts/install-deps.sh build

deps-web:
	scripts/install-deps.sh web
	scripts/install-node-deps.sh web

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRELALG_TESTS=ON
	cmake --build build -j $(JOBS)

# Installs only what the build needs and builds only the program, then runs it on an example.
run: deps-build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRELALG_TESTS=OFF
	cmake --build build -j $(JOBS) --target relalg
	build/relalg $(EXAMPLE) output.txt

# Every test, in a release build, under AddressSanitizer and UndefinedBehaviorSanitizer and in
# the portable build; the Windows build under Wine; the page in headless Chromium; then a short
# run of each fuzz target and the benchmark's agreement check on small inputs.
test: deps test-release test-sanitize test-portable test-windows test-web fuzz-smoke bench-smoke

test-release: build
	ctest --test-dir build --output-on-failure -j $(JOBS) -LE slow

test-sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRELALG_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize --output-on-failure -j $(JOBS) -LE slow

# The build on the C++ standard library alone (CMakePresets.json), with every test.
test-portable:
	cmake --preset portable
	cmake --build build-portable -j $(JOBS)
	ctest --test-dir build-portable --output-on-failure -j $(JOBS) -LE slow

# The Windows cross-build under Wine: the end-to-end fixtures through relalg.exe, and the
# differential test's whole runs (the engine against the plain model) in one Wine process, whose
# digest of every byte written must equal the Linux build's.
WINE ?= /usr/lib/wine/wine64
WINE_DIFF_CASES ?= 3000
test-windows: build
	cmake --preset windows
	cmake --build build-windows -j $(JOBS) --target relalg relalg-sql batch_differential
	WINEPREFIX=$(CURDIR)/build-windows/wine WINEDEBUG=-all scripts/windows-checks.sh \
	  $(WINE) build-windows build $(WINE_DIFF_CASES)

# The page (docs/web.md): the engine compiled to WebAssembly by emscripten (the CMake preset
# `web`, in build-web/engine) and the page's scripts bundled, in build-web/site, which any static
# file server serves. emscripten's JavaScript optimizer finds its parser in Debian's Node folder.
web: deps-web
	cmake --preset web
	NODE_PATH=/usr/share/nodejs cmake --build --preset web
	node web/build.mjs build-web/engine/web build-web/site

# The page in headless Chromium against the native build, byte for byte: every example and
# WEB_DIFF_CASES generated inputs from the seed WEB_DIFF_SEED on, through the link's fragment;
# the SQL tab against relalg-sql; a click on a node of the tree; the share link; a file opened.
WEB_DIFF_CASES ?= 300
WEB_DIFF_SEED ?= 1
test-web: web build
	node web/tests/browser_test.mjs --site build-web/site --build build \
	  --cases $(WEB_DIFF_CASES) --seed $(WEB_DIFF_SEED)

# relalg-sql --data on two tables of a million rows, on each engine (a few minutes).
test-sql-large: build
	ctest --test-dir build --output-on-failure -L slow

FUZZ_SECONDS ?= 20
fuzz-smoke:
	fuzz/run.sh $(FUZZ_SECONDS)

bench-smoke: build
	bench/run.sh --smoke

clean:
	rm -rf build build-sanitize build-fuzz build-portable build-windows build-web
