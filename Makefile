# Build, run and test relalg. `make test` is what CI runs; it installs what it needs.
JOBS ?= $(shell nproc)
EXAMPLE ?= examples/employees.txt

.PHONY: all build run test test-release test-sanitize test-portable test-windows fuzz-smoke bench-smoke deps deps-build test-sql-large clean

all: build

deps:
	scripts/install-deps.sh
	scripts/install-node-deps.sh

deps-build:
	scripts/install-deps.sh build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRELALG_TESTS=ON
	cmake --build build -j $(JOBS)

# Installs only what the build needs and builds only the program, then runs it on an example.
run: deps-build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRELALG_TESTS=OFF
	cmake --build build -j $(JOBS) --target relalg
	build/relalg $(EXAMPLE) output.txt

# Every test, in a release build, under AddressSanitizer and UndefinedBehaviorSanitizer and in
# the portable build; the Windows build under Wine; then a short run of each fuzz target and the
# benchmark's agreement check on small inputs.
test: deps test-release test-sanitize test-portable test-windows fuzz-smoke bench-smoke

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

# relalg-sql --data on two tables of a million rows, on each engine (a few minutes).
test-sql-large: build
	ctest --test-dir build --output-on-failure -L slow

FUZZ_SECONDS ?= 20
fuzz-smoke:
	fuzz/run.sh $(FUZZ_SECONDS)

bench-smoke: build
	bench/run.sh --smoke

clean:
	rm -rf build build-sanitize build-fuzz build-portable build-windows
