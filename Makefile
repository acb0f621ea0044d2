# Set-up, build, run and test. Every target installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=
# Warnings are errors under CI; the value is always given, so that a tree configured before with the
# other one is configured again.
CMAKE_FLAGS += -DCALLOG_WERROR=$(if $(CI),ON,OFF)

.PHONY: all deps build run test test-sanitize bench fuzz pictures package check-package clean format format-check \
  windows test-windows pictures-windows

all: build

deps:
	@bash scripts/install-deps.sh

# The build tree is configured again whenever the configure command differs from the one it was
# configured with (kept in $(BUILD)/configure-command).
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
.PHONY: configure
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || [ "$$(cat $(BUILD)/configure-command 2>/dev/null)" != '$(CONFIGURE)' ]; then \
	  echo '$(CONFIGURE)' && $(CONFIGURE) && echo '$(CONFIGURE)' > $(BUILD)/configure-command; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-demo.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 120

pictures: build
	# On a screen of a desktop's size: the windows open as wide as they want.
	QT_QPA_PLATFORM=offscreen:configfile=$(CURDIR)/tools/desktop-screen.json $(BUILD)/tools/window-pictures docs

test-sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCALLOG_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-sanitize --output-on-failure -j $(JOBS) --timeout 300

# Builds the benchmarks (Release) and runs them: Google Benchmark on generated
# logs, then the whole program's peak memory with the largest log open.
bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALLOG_BUILD_BENCH=ON -DCALLOG_BUILD_TESTS=OFF \
	  $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS) --target callog-bench callog-peak-memory make-demo-log \
	  callog-csv-bench callog-actions-bench callog-summary-bench callog-shownrows-bench registro-viewer
	bash bench/run.sh build-bench

# Builds the libFuzzer harnesses with clang and runs each for FUZZ_SECONDS.
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCALLOG_BUILD_FUZZ=ON -DCALLOG_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target callog_fuzz
	bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# Builds the Debian package in build-package: Release, with Debian's compiler and hardening flags, under /usr.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCALLOG_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" $(CMAKE_FLAGS)
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB

# Checks the install tree and the package with the validators, then installs the package and runs it.
check-package: package
	bash scripts/check-package.sh build-package

# Windows, cross-built with mingw-w64 against a Qt for Windows built once per machine into
# ~/.cache/registro-viewer: the program as a zip and an installer in dist/, the suite and the
# installer run under Wine.
windows: deps
	JOBS=$(JOBS) bash scripts/windows/package.sh

test-windows: deps
	JOBS=$(JOBS) bash scripts/windows/test.sh

# Both windows under Wine on a virtual X server, with the Windows platform plugin.
pictures-windows: deps
	JOBS=$(JOBS) bash scripts/windows/pictures.sh docs

clean:
	rm -rf $(BUILD) build-sanitize build-bench build-fuzz build-package build-windows dist

# Formats the tree with clang-format; format-check fails when a file is not formatted.
format:
	@bash scripts/format.sh

format-check: deps
	@bash scripts/format.sh --check
