# Set-up commands: `make run`, `make test`; also `make bench` and `make look`.
# Each installs the Debian packages that are missing, configures and builds.

BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

# The build's own makefiles need not report every directory they enter.
MAKEFLAGS += --no-print-directory

.PHONY: deps configure build run test bench look clean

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

# The program on a virtual X server, as a screenshot in $(BUILD)/look.png.
look: build
	@./tools/install-deps.sh look
	@./tools/look.sh ./$(BUILD)/app/areolith $(BUILD)/look.png

clean:
	rm -rf $(BUILD)
