# Front door of the project: `make run` to see a decode, `make test` to check everything.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test bench fuzz install uninstall clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Starts the tool in the samples folder, where it lists the bundled scenery files.
run: build
	cd samples && ../$(BUILD)/terravex

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Speed and memory of whole decodes beside xxd, plus micro-benchmarks (see bench/README.md).
bench:
	bash bench/run_bench.sh

# Coverage-guided fuzzing of whole decodes for FUZZ_SECONDS (default 300).
FUZZ_SECONDS ?= 300
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run_fuzz.sh

PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@if [ -f $(BUILD)/install_manifest.txt ]; then xargs rm -fv < $(BUILD)/install_manifest.txt; \
	else rm -fv $(PREFIX)/bin/terravex $(PREFIX)/share/man/man1/terravex.1; fi

clean:
	rm -rf $(BUILD)
