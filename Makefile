# Set-up commands: `make run`, `make test`; also `make bench`, `make look`,
# `make fuzz` and `make test-sanitize`. Each installs the Debian packages that
# are missing, configures and builds.

BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

# The build's own makefiles need not report every directory they enter.
MAKEFLAGS += --no-print-directory

.PHONY: deps configure build run test test-sanitize bench look fuzz install clean

deps:
	@./tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./$(BUILD)/app/areolith

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benches
	@cd $(BUILD)/bench && for b in ./bench_*; do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; \
		echo "== $$b"; QT_QPA_PLATFORM=offscreen "$$b" || exit 1; \
	done

# Both programs with their desktop entry, icons, AppStream metainfo and the
# manual page of areolith-calc, under $(PREFIX) (DESTDIR= stages them).
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The program on a virtual X server, as a screenshot in $(BUILD)/look.png.
look: build
	@./tools/install-deps.sh look
	@./tools/look.sh ./$(BUILD)/app/areolith $(BUILD)/look.png

# The record reader of the polygon file under libFuzzer with AddressSanitizer
# and UndefinedBehaviorSanitizer, in a build of its own made with clang. New
# inputs go to $(BUILD)-fuzz/corpus, failing ones to $(BUILD)-fuzz/crashes;
# the committed corpus and crash inputs are read, never written.
FUZZ_RUNS    ?= 1000000
FUZZ_SECONDS ?= 600
fuzz:
	@./tools/install-deps.sh fuzz
	@cmake -S tests/fuzz -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)
	@mkdir -p $(BUILD)-fuzz/corpus $(BUILD)-fuzz/crashes
	@$(BUILD)-fuzz/fuzz_polyRecord -runs=$(FUZZ_RUNS) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
		-artifact_prefix=$(BUILD)-fuzz/crashes/ $(BUILD)-fuzz/corpus tests/fuzz/corpus tests/fuzz/crashes

# The whole suite again, built in its own directory with AddressSanitizer and
# UndefinedBehaviorSanitizer; the first report fails the test it comes from.
# Leaks that only the libraries below the program keep are listed, with
# their reasons, in tests/lsan.supp.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAREOLITH_BENCHMARKS=OFF \
		"-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz $(SANITIZE_BUILD)
