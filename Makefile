# Entry points: `make run` plays, `make test` passes every test, `make bench` measures.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS  ?= $(JOBS)
# Empty: every target in tests/fuzz.
FUZZ_TARGETS ?=

export SDL_AUDIODRIVER ?= dummy

.PHONY: all deps build asan fuzz run run-headless screens test test-fast bench clean

all: build

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON -DTESSARY_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# Play in a window. Sound is heard unless the caller chose an SDL audio driver themselves.
run: build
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

bench: build
	@./$(BUILD)/tessary-bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
