# Stikr: `make` builds build/stikr alone, `make run` starts it on the bundled example,
# `make test` builds and runs every test (also under AddressSanitizer and UBSan),
# `make install` builds and installs stikr, its manual page, its bash completion and the
# examples under PREFIX (default /usr/local; DESTDIR is put in front, for packaging).
# `make fuzz` fuzzes with clang for FUZZ_SECONDS, `make bench` runs the benches in BENCHES.
# `make run`, `make test` and the first build install the Debian packages they lack first
# (tools/deps.sh).
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE    ?= examples/Stikr.LBL
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 60
BENCHES    ?= label_step print batch picker startup startup_less step_bytes idle

.PHONY: all build build-all deps run install test test-fast asan fuzz bench clean

all: build

$(BUILD)/CMakeCache.txt:
	@bash tools/deps.sh
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

# The program alone; the tests and benches are built by the targets that run them.
build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target stikr

build-all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The Debian packages that building and testing need, installed where missing.
deps:
	@bash tools/deps.sh

# LPT1 goes to a file under build/ unless STIKR_LPT1 is set, so printing works without a printer.
run: deps
	@$(MAKE) --no-print-directory build
	STIKR_LPT1="$${STIKR_LPT1:-$(CURDIR)/$(BUILD)/lpt1.prn}" $(BUILD)/stikr $(EXAMPLE)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

test-fast: build-all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	@bash tools/deps.sh
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSTIKR_SANITIZE=ON -DSTIKR_BENCH=OFF

asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: deps
	@$(MAKE) --no-print-directory test-fast asan

# libFuzzer with clang, in build-fuzz; fails when a fuzzer finds a fault.
fuzz: deps
	bash tests/fuzz/run.sh $(FUZZ_SECONDS)

# Each bench times the whole program against its baseline and prints paired medians.
bench: build-all
	@set -e; for b in $(BENCHES); do echo "== $$b"; BUILD="$(CURDIR)/$(BUILD)" bash tests/bench/$$b.sh "$(CURDIR)/$(BUILD)"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
