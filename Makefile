# The README's commands. Each one installs what is missing first. Every build folder is set up
# from its preset in CMakePresets.json; -B keeps the folder names below overridable.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
# CI builds the whole suite under the sanitizers; locally the core is enough for a quick check.
SAN_GUI    ?= $(if $(filter true,$(CI)),ON,OFF)

PREFIX     ?= /usr/local

.PHONY: all deps deps-window build run test check-deps lint test-sanitize test-valgrind bench fuzz \
        fuzz-build fuzz-smoke install uninstall package clean

all: build

deps:
	@./scripts/install-deps

# What the window alone needs to be built and to run.
deps-window:
	@./scripts/install-deps --window

# A folder first set up by make run builds no tests (it has no test framework yet); make build
# and make test turn them on.
$(BUILD)/CMakeCache.txt: | deps-window
	cmake -S . --preset default -B $(BUILD) -DORVA_BUILD_TESTS=OFF

build: deps
	cmake -S . --preset default -B $(BUILD) -DORVA_BUILD_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# Only the window, not every test program: the first window comes up much sooner.
run: deps-window $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target orva-decoder
	./$(BUILD)/bin/orva-decoder

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-sanitize
	if [ "$$CI" = true ]; then $(MAKE) test-valgrind fuzz-smoke lint; fi
	$(MAKE) check-deps

# Every Debian package the build folders read must come from scripts/install-deps (or be on
# a fresh machine), so that a package installed here by hand cannot hide a missing one.
check-deps:
	./scripts/check-deps $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer: the core and orva-decode,
# and with SAN_GUI=ON (always in CI) the window tests too.
test-sanitize: deps
	cmake -S . --preset sanitize -B $(SAN_BUILD) -DORVA_BUILD_GUI=$(SAN_GUI)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The house rules a tool can check: clang-format over every C++ source and clang-tidy (the
# checks in .clang-tidy) over what the build folder compiles, set up first if need be.
lint: deps
	@[ -f $(BUILD)/compile_commands.json ] || cmake -S . --preset default -B $(BUILD)
	./scripts/lint $(BUILD)

# One run of the window's decoding-run tests under valgrind's memcheck.
test-valgrind: build
	./scripts/valgrind-window-run $(BUILD)

bench: deps
	cmake -S . --preset bench -B $(BENCH_BUILD)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	./bench/run-bench $(BENCH_BUILD)
	./bench/run-station-bench $(BENCH_BUILD)

# libFuzzer targets of the decoding core, built with clang in a build folder of their own (a
# folder left from when fuzz/ was a project of its own is set up anew).
fuzz-build: deps
	@if grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz$$' $(FUZZ_BUILD)/CMakeCache.txt; then \
	  rm -rf $(FUZZ_BUILD); fi
	cmake -S . --preset fuzz -B $(FUZZ_BUILD)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	./fuzz/run-targets $(FUZZ_BUILD) $(FUZZ_SECONDS)

# CI: every committed seed once, then each target for a few seconds.
fuzz-smoke: fuzz-build
	./fuzz/run-targets --replay $(FUZZ_BUILD) 10

# PREFIX sets where, DESTDIR (for packagers) a staging root in front of it. The install notes
# the files (install_manifest.txt) and the folders it creates, for make uninstall.
install: build
	./scripts/install-tracked $(BUILD) "$(DESTDIR)" $(PREFIX)

# Removes what the latest make install put there, and the folders it created once empty.
uninstall:
	./scripts/uninstall-tracked $(BUILD)

# Two packages: orva-decode (the command-line tool) and orva-decoder (the window).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
