# Set-up and everyday commands. Every target installs what is missing first, so a fresh Debian machine
# needs nothing but `make run` or `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test soak bench install package check-tsan clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/src/app/sonvale

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The long soaks of the engine and the editor (minutes); STEPS, SOAK_MINUTES, SOAK_SEED and EDITOR_ROUNDS
# override their defaults.
soak: build
	cd $(BUILD_DIR) && ctest -C Soak -L soak -V

bench: build
	@bash bench/run-all.sh $(BUILD_DIR)

# `make install PREFIX=~/.local` (or DESTDIR=... for a staging root); /usr/local by default.
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A .deb for /usr in $(BUILD_DIR), with its dependencies found by dpkg-shlibdeps.
package: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target package

# The engine, player and command-line tests under ThreadSanitizer, in a build folder of their own.
TSAN_DIR ?= build-tsan
check-tsan: deps
	@if [ ! -f $(TSAN_DIR)/build.ninja ]; then \
	  cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONVALE_SANITIZE=thread \
	    -DSONVALE_BUILD_BENCH=OFF; \
	fi
	cmake --build $(TSAN_DIR) -j $(JOBS) --target sonvale_engine_tests sonvale_audio_tests sonvale_cli_tests \
	  sonvale_cli_kinds_tests sonvale-cli
	@rm -f $(TSAN_DIR)/tsan-report.*
	@cd $(TSAN_DIR) && export TSAN_OPTIONS="halt_on_error=1 log_path=$(CURDIR)/$(TSAN_DIR)/tsan-report \
	  suppressions=$(CURDIR)/tests/tsan.supp" && ./tests/engine/sonvale_engine_tests && \
	  ./tests/audio/sonvale_audio_tests && ./tests/cli/sonvale_cli_tests && ./tests/cli/sonvale_cli_kinds_tests || \
	  { cat tsan-report.* 2>/dev/null; exit 1; }
	@echo "ThreadSanitizer: no reports"

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR)
