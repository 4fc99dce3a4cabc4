# Entry points. `make test` is the one command that installs what is missing, configures, builds
# everything and runs every test (GUI tests under a virtual X server), then checks the headless
# build in a second build folder. `make headless` builds the program without its windows, for
# servers and clusters.
BUILD_DIR ?= build
HEADLESS_DIR ?= build-headless
JOBS ?= $(shell nproc)
# Two tests more than cores run at once: the window tests spend much of their time waiting for the
# X server and for their events' effects, and a core left to one of them idles meanwhile.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 2 )))

# The compiler cache keys on paths relative to the source tree, so the second build folder (the
# headless build) finds what the first compiled, and the other way round.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build test bench fuzz clean headless headless-check

all: build

deps:
	bash scripts/install-deps.sh full

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The window tests' virtual screen is as large as the frame's toolbars need (xvfb-run's own default
# is 1280x1024).
XVFB_SCREEN ?= 1600x1000x24

# The build's and the tests' wall-clock times are printed at the end; the headless build's check
# follows.
test: configure
	@start=$$(date +%s.%N); \
	cmake --build $(BUILD_DIR) -j $(JOBS) || exit $$?; \
	built=$$(date +%s.%N); \
	( cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 $(XVFB_SCREEN)" ctest --output-on-failure -j $(TEST_JOBS) ); \
	status=$$?; ended=$$(date +%s.%N); \
	bash scripts/count-tests.sh $(BUILD_DIR); \
	awk -v s=$$start -v b=$$built -v e=$$ended -v j=$(JOBS) -v t=$(TEST_JOBS) \
	  'BEGIN { printf "make test: build %.0f s, tests %.0f s, together %.1f min (%s jobs, tests %s at once)\n", b - s, e - b, (e - s) / 60, j, t }'; \
	exit $$status
	$(MAKE) headless-check

# The headless build: everything but the window layer (no wxWidgets, GTK, OpenGL or X), with its
# tests; `cd build-headless && ctest` runs them without a display.
headless:
	bash scripts/install-deps.sh headless
	cmake -S . -B $(HEADLESS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRA_BUILD_GUI=OFF
	cmake --build $(HEADLESS_DIR) -j $(JOBS)

# What CI checks of the headless build, in little time: it configures, its program, catalogue and
# test programs build (from the compiler cache, but for the few sources that differ without the
# window layer), one unattended run of the flue sample completes, and the tests that differ without
# the window layer pass (scripts/check-headless.sh).
headless-check:
	mkdir -p $(HEADLESS_DIR)
	cmake -S . -B $(HEADLESS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRA_BUILD_GUI=OFF \
	  -DTOVRA_BUILD_BENCH=OFF > $(HEADLESS_DIR)/configure.log || { cat $(HEADLESS_DIR)/configure.log; exit 1; }
	cmake --build $(HEADLESS_DIR) -j $(JOBS)
	bash scripts/check-headless.sh $(HEADLESS_DIR)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# Fuzzing: a clang build with libFuzzer and the address and undefined-behaviour sanitizers in
# $(FUZZ_DIR), then every target under tests/fuzz run for FUZZ_SECONDS. New inputs go to
# $(FUZZ_DIR)/corpus/<target>; an input that makes a target fail is left in
# $(FUZZ_DIR)/artifacts/<target>/ (mend the fault, then add the input to tests/fuzz/crashes/<target>/).
# Five minutes a target: a fault a target finds in about a minute (the COLLADA model whose
# float_array held another took that long) is found in nearly every run, not one in two.
# The address sanitizer keeps 16 MB of freed memory from reuse instead of 256 MB: with the larger
# quarantine every input touched fresh pages, and the targets ran two to five times slower
# (tests/fuzz/README.md has the rates).
FUZZ_ASAN_OPTIONS ?= quarantine_size_mb=16
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = xml_tree project_load workbook formula filter_sql vars_lists solver_export dxf_import collada vrml obj \
               grid_form workbook_sheet engine_results rtf_template stored_query

fuzz:
	bash scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRA_FUZZ=ON \
	  -DTOVRA_BUILD_GUI=OFF -DTOVRA_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@failed=""; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/artifacts/$$t; \
	  echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	  ( cd $(FUZZ_DIR)/tests/fuzz && ASAN_OPTIONS=$(FUZZ_ASAN_OPTIONS) ./fuzz_$$t -max_total_time=$(FUZZ_SECONDS) \
	      -timeout=20 -rss_limit_mb=2048 \
	      -dict=$(CURDIR)/tests/fuzz/dict/$$t.dict \
	      -artifact_prefix=$(CURDIR)/$(FUZZ_DIR)/artifacts/$$t/ -print_final_stats=1 \
	      $(CURDIR)/$(FUZZ_DIR)/corpus/$$t $(CURDIR)/tests/fuzz/corpus/$$t ) || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: failures in:$$failed (inputs under $(FUZZ_DIR)/artifacts/)"; exit 1; fi

clean:
	rm -rf $(BUILD_DIR) $(HEADLESS_DIR)
