# Front door of the project: `make run` to see a decode, `make test` to check everything.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# More options for ctest in `make test`, such as -E REGEX to leave some tests out.
CTEST_FLAGS ?=
# Installs the Debian packages of the named groups that are missing (tools/packages.txt);
# TERRAVEX_NO_INSTALL=1 only checks them and prints the command that installs them.
INSTALL_PACKAGES = tools/install-packages

.PHONY: all build tool run test test-threads windows test-windows bench compare fuzz install uninstall package test-package package-windows test-package-windows clean

all: build

# The tool and its test suite; the tests are turned on even in a folder that `make run` set up.
build:
	@$(INSTALL_PACKAGES) tool test browser
	cmake -S . -B $(BUILD) -DTERRAVEX_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The tool alone: a new build folder is set up without the test suite and its packages.
tool:
	@$(INSTALL_PACKAGES) tool
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target terravex

# Starts the tool in the samples folder, where it lists the bundled scenery files. A run that
# ends with the tool's own message (status 1, a name not found, say) is no failure of make.
run: tool
	@cd samples && $(abspath $(BUILD))/terravex; status=$$?; [ $$status -le 1 ]

test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) $(CTEST_FLAGS)

# The tests of the batch decoded at once, built with ThreadSanitizer: only the programs that
# start threads (in the test, or in the tool they run), so the stage stays short. A race is
# reported on standard error and fails the run.
TSAN_BUILD ?= build-tsan
TSAN_TESTS = ordered_jobs_test parallel_batch_test output_matrix_test
test-threads:
	@$(INSTALL_PACKAGES) tool test
	cmake -S . -B $(TSAN_BUILD) -DTERRAVEX_TESTS=ON -DTERRAVEX_THREAD_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target terravex $(TSAN_TESTS)
	@for test in $(TSAN_TESTS); do \
	  echo "== $$test"; \
	  TSAN_OPTIONS="halt_on_error=1 exitcode=66" $(TSAN_BUILD)/tests/$$test --gtest_brief=1 || exit 1; \
	done

# The Windows program, cross-built with mingw-w64: a static build-windows/terravex.exe.
WINDOWS_BUILD ?= build-windows
windows:
	@$(INSTALL_PACKAGES) tool windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DTERRAVEX_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The whole suite of the Windows build, run under wine.
test-windows: windows
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# Speed and memory of whole decodes beside xxd, plus micro-benchmarks (see bench/README.md).
bench:
	@$(INSTALL_PACKAGES) tool bench
	bash bench/run_bench.sh

# BASE's terravex (built in a detached worktree under COMPARE_BUILD) and this tree's run on the
# same inputs, outputs compared byte for byte (tools/compare-builds); WINDOWS=1 also compares
# both trees' terravex.exe under wine. BASE defaults to where this branch left origin/main (or
# main), and to HEAD~1 when HEAD is that commit. COMPARE_FLAGS: more options (--quick, --only).
COMPARE_BUILD ?= build-compare
COMPARE_MAIN = $(shell git rev-parse -q --verify origin/main >/dev/null && echo origin/main || echo main)
BASE ?= $(shell base=$$(git merge-base HEAD $(COMPARE_MAIN) 2>/dev/null); \
  [ -n "$$base" ] && [ "$$base" != "$$(git rev-parse HEAD)" ] && echo $$base || echo HEAD~1)
COMPARE_BASE = $(COMPARE_BUILD)/base
COMPARE_FLAGS ?=
COMPARE_RUN = tools/compare-builds --make-scenery $(BUILD)/bench/make_scenery $(COMPARE_FLAGS)
compare:
	@$(INSTALL_PACKAGES) tool $(if $(WINDOWS),windows)
	@rev=$$(git rev-parse -q --verify '$(BASE)^{commit}') || { echo "make compare: BASE=$(BASE) is no commit" >&2; exit 2; }; \
	  git worktree prune; \
	  if [ -e $(COMPARE_BASE)/.git ]; then git -C $(COMPARE_BASE) checkout -q --detach $$rev; \
	  else git worktree add -q --detach $(COMPARE_BASE) $$rev; fi; \
	  echo "make compare: base $$(git log -1 --format='%h %s' $$rev)"
	cmake -S $(COMPARE_BASE) -B $(COMPARE_BASE)/build $(CMAKE_FLAGS)
	cmake --build $(COMPARE_BASE)/build -j $(JOBS) --target terravex
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target terravex make_scenery
	rm -rf $(COMPARE_BUILD)/diffs
	$(COMPARE_RUN) --keep $(COMPARE_BUILD)/diffs/linux $(COMPARE_BASE)/build/terravex $(BUILD)/terravex
ifneq ($(WINDOWS),)
	cmake -S $(COMPARE_BASE) -B $(COMPARE_BASE)/build-windows \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS)
	cmake --build $(COMPARE_BASE)/build-windows -j $(JOBS) --target terravex
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DTERRAVEX_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target terravex
	$(COMPARE_RUN) --keep $(COMPARE_BUILD)/diffs/wine --wine-prefix $(COMPARE_BUILD)/wine \
	  $(COMPARE_BASE)/build-windows/terravex.exe $(WINDOWS_BUILD)/terravex.exe
endif

# Coverage-guided fuzzing of whole decodes for FUZZ_SECONDS (default 300).
FUZZ_SECONDS ?= 300
fuzz:
	@$(INSTALL_PACKAGES) tool fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run_fuzz.sh

PREFIX ?= /usr/local
install: tool
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@if [ -f $(BUILD)/install_manifest.txt ]; then xargs rm -fv < $(BUILD)/install_manifest.txt; \
	else rm -fv $(PREFIX)/bin/terravex $(PREFIX)/share/man/man1/terravex.1 \
	  $(PREFIX)/share/bash-completion/completions/terravex; fi

# The Debian package terravex_<version>-1_amd64.deb in PACKAGE_BUILD, built with Debian's
# hardening flags; `make test-package` checks it with lintian, installs it and removes it.
PACKAGE_BUILD ?= build-package
HARDENING = DEB_BUILD_MAINT_OPTIONS=hardening=+all
package:
	@$(INSTALL_PACKAGES) tool package
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=None -DTERRAVEX_TESTS=OFF \
	  -DTERRAVEX_DEBIAN_PACKAGE=ON $(CMAKE_FLAGS) \
	  -DCMAKE_CXX_FLAGS="$$($(HARDENING) dpkg-buildflags --get CPPFLAGS) $$($(HARDENING) dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(HARDENING) dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target package

test-package: package build
	bash packaging/test_deb.sh $(PACKAGE_BUILD) $(BUILD)/terravex

# The Windows zip terravex-<version>-windows-x64.zip in WINDOWS_BUILD: the program, the README,
# the licence and the manual page as plain text. `make test-package-windows` checks its files and
# decodes a sample with the program from it under wine.
package-windows: windows
	@$(INSTALL_PACKAGES) package
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target package

test-package-windows: package-windows build
	bash packaging/test_windows_zip.sh $(WINDOWS_BUILD) $(BUILD)/terravex

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(COMPARE_BUILD)
