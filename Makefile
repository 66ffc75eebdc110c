# Entry points: `make run` plays, `make test` passes every test, `make bench` measures.
BUILD      ?= build
ASAN_BUILD ?= build-asan
WEB_BUILD  ?= build-web
WEB_HOST   ?= 127.0.0.1
WEB_PORT   ?= 8000
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= $(JOBS)
# Empty: every target in tests/fuzz.
FUZZ_TARGETS ?=
# Where `make install` puts the game (programs in PREFIX/bin, content in PREFIX/share/tessary).
PREFIX     ?= /usr/local

export SDL_AUDIODRIVER ?= dummy

.PHONY: all deps deps-play build build-play asan fuzz web web-deps serve-web test-web run run-headless screens test test-fast bench clean
.PHONY: install uninstall package test-fresh

all: build

# What building and playing need; `deps` adds what the tests need.
deps-play:
	@bash tools/install-deps.sh play

deps:
	@bash tools/install-deps.sh test

# The programs with their tests and benchmarks.
build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DTESSARY_BUILD_TESTS=ON -DTESSARY_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The programs alone, with only the packages `deps-play` installs. A build folder already
# configured (by `make build`) keeps its tests.
build-play: deps-play
	@if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) >/dev/null; \
	  else cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF >/dev/null; fi
	@cmake --build $(BUILD) -j $(JOBS)

# The programs, their content, man pages, desktop entry, icons and metainfo under PREFIX.
# The list of installed files is kept apart from CMake's install_manifest.txt, which every
# `cmake --install` (the install tests' too) overwrites.
install: build-play
	@cmake --install $(BUILD) --prefix $(PREFIX)
	@cp $(BUILD)/install_manifest.txt $(BUILD)/installed-files.txt

# Removes what the last `make install` put in place (listed in $(BUILD)/installed-files.txt).
uninstall:
	@test -f $(BUILD)/installed-files.txt || { echo "uninstall: no $(BUILD)/installed-files.txt; nothing was installed from $(BUILD)"; exit 1; }
	@xargs -d '\n' rm -f -- <$(BUILD)/installed-files.txt
	@rm -f $(BUILD)/installed-files.txt
	@echo "uninstall: removed the files that make install had put in place"

# A Debian package of the game in $(BUILD) (CPack; dependencies from dpkg-shlibdeps).
package: build-play
	@bash tools/install-deps.sh package
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@ls $(BUILD)/tessary_*.deb

# The README's `make test` from a fresh clone in a clean Debian 12 chroot (debootstrap;
# root, about an hour). See docs/packaging.md.
test-fresh:
	@bash tools/fresh-machine/check.sh

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON -DTESSARY_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The web build: the site in $(WEB_BUILD)/site, the node runner $(WEB_BUILD)/tessary-sim.js.
# emscripten's optimiser needs Debian's acorn on NODE_PATH.
web-deps:
	@bash tools/install-deps.sh --web $(WEB_BUILD)/node

# Small rather than fast (a phone's first frame waits for the wasm), optimised across files
# (link-time: smaller again, and the loops libc++'s containers leave at -Os are gone).
WEB_OPTIMISE = "-DCMAKE_CXX_FLAGS_RELEASE=-Os -DNDEBUG -flto" "-DCMAKE_C_FLAGS_RELEASE=-Os -DNDEBUG -flto" \
	"-DCMAKE_EXE_LINKER_FLAGS_RELEASE=-flto"
web: web-deps
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(WEB_OPTIMISE) \
	  -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "web site: $(WEB_BUILD)/site is $$(cat $(WEB_BUILD)/site-size.txt) bytes compressed (gzip -9 of every file, summed)"

# Serves the site; WEB_HOST=0.0.0.0 lets a phone on the same network play it.
serve-web: web
	@python3 tools/web/serve.py $(WEB_BUILD)/site $(WEB_HOST) $(WEB_PORT)

# The web build's tests (needs the native build for its comparisons).
test-web: build web
	@tests/web/run-web-tests.sh $(WEB_BUILD) $(BUILD)

# Play in a window. Sound is heard unless the caller chose an SDL audio driver themselves.
run: build-play
	@$(if $(filter environment command line,$(origin SDL_AUDIODRIVER)),,env -u SDL_AUDIODRIVER) ./$(BUILD)/tessary

# The logging server on 127.0.0.1:8080, where the game sends its usage records; the report
# is at http://127.0.0.1:8080/report. LOGSERVER_FLAGS passes --listen or --db.
.PHONY: run-logserver
run-logserver: build
	@./$(BUILD)/tessary-logserver $(LOGSERVER_FLAGS)

# The game headless, driven by a demo script, each step drawn as a picture of the board.
run-headless: build
	@./$(BUILD)/tessary-sim --seed 5 --pretty demo/first-turn.txt

# Screenshots of the scripts in tests/screens, rendered offscreen into docs/screens.
screens: build
	@tests/screens/run-screens.sh render ./$(BUILD)/tessary-sim ./$(BUILD)/tests/tessary-compare-png tests/screens docs/screens

# Every test once as built, then once more under AddressSanitizer + UndefinedBehaviorSanitizer.
test: build asan
	@echo "== tests =="
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer =="
	@# intercept_tls_get_addr=0: LeakSanitizer otherwise reads a stale dynamic-TLS range that
	@# the GL driver leaves behind and crashes its own tracer at exit.
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/engine/backends/lsan-suppressions.txt:print_suppressions=0 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	@echo "== the web build: node runner, bot and browser =="
	@# A tool that cannot be installed fails the run: skipping would pass it untested.
	@$(MAKE) --no-print-directory test-web

# libFuzzer (clang, AddressSanitizer + UndefinedBehaviorSanitizer) on every parser for
# FUZZ_SECONDS each, FUZZ_JOBS at once; new inputs and findings go under $(FUZZ_BUILD)/fuzz-runs.
fuzz:
	@bash tools/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON \
	  -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@tests/fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

test-fast: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Every benchmark (5 repetitions) and bench/*.sh measure in one table against bench/goals.json:
# goal, median, ratio, met. Raw results: $(BUILD)/bench-raw.json and bench-measures.jsonl.
# BENCH_FILTER (a --benchmark_filter regex) picks benchmarks.
bench: build
	@python3 bench/table.py --build $(BUILD) $(if $(BENCH_FILTER),--filter '$(BENCH_FILTER)')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
