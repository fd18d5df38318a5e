# Set-up and everyday commands. Every target installs what is missing first, so a fresh Debian machine
# needs nothing but `make run` or `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test soak bench install package check-tsan check-tsan-gui check-asan fuzz \
  clean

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
TSAN_CONFIGURE = if [ ! -f $(TSAN_DIR)/build.ninja ]; then \
	  cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONVALE_SANITIZE=thread \
	    -DSONVALE_BUILD_BENCH=OFF; \
	fi
TSAN_ENV = export TSAN_OPTIONS="halt_on_error=1 log_path=$(CURDIR)/$(TSAN_DIR)/tsan-report \
	  suppressions=$(CURDIR)/tests/tsan.supp"
check-tsan: deps
	@$(TSAN_CONFIGURE)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target sonvale_engine_tests sonvale_audio_tests sonvale_cli_tests \
	  sonvale_cli_kinds_tests sonvale-cli
	@rm -f $(TSAN_DIR)/tsan-report.*
	@cd $(TSAN_DIR) && $(TSAN_ENV) && ./tests/engine/sonvale_engine_tests && \
	  ./tests/audio/sonvale_audio_tests && ./tests/cli/sonvale_cli_tests && ./tests/cli/sonvale_cli_kinds_tests || \
	  { cat tsan-report.* 2>/dev/null; exit 1; }
	@echo "ThreadSanitizer: no reports"

# The widget tests under ThreadSanitizer on the offscreen platform: a build of the whole user interface of
# its own (about 12 minutes from a cold cache on two busy cores, 3 warm, plus 1.5 to run), too long to add to
# every CI run. Some tests start helper programs (QProcess) while other threads run; the sanitizer's default
# is to die on that, which says nothing about our code (the child only runs exec), so die_after_fork is off.
check-tsan-gui: deps
	@$(TSAN_CONFIGURE)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target sonvale_ui_tests
	@rm -f $(TSAN_DIR)/tsan-report.*
	@cd $(TSAN_DIR) && $(TSAN_ENV) && export TSAN_OPTIONS="$$TSAN_OPTIONS die_after_fork=0" && \
	  QT_QPA_PLATFORM=offscreen ./tests/ui/sonvale_ui_tests || \
	  { cat tsan-report.* 2>/dev/null; exit 1; }
	@echo "ThreadSanitizer (widgets): no reports"

# The whole test suite (ctest, the short fuzz runs included) under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own. The options are exported to the build too, since
# the test lists are read from the test programs while building.
ASAN_DIR ?= build-asan
check-asan: export ASAN_OPTIONS = detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1:\
suppressions=$(CURDIR)/tests/asan.supp
check-asan: export LSAN_OPTIONS = suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
check-asan: export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/tests/ubsan.supp
check-asan: deps
	@if [ ! -f $(ASAN_DIR)/build.ninja ]; then \
	  cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONVALE_SANITIZE=address,undefined \
	    -DSONVALE_BUILD_BENCH=OFF; \
	fi
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)
	@echo "AddressSanitizer and UndefinedBehaviorSanitizer: no reports"

# The fuzz targets under libFuzzer (clang) with AddressSanitizer and UndefinedBehaviorSanitizer, each for
# FUZZ_SECONDS; the corpus grows in $(FUZZ_DIR)/corpus/NAME, seeded from fuzz/corpus/NAME. An input that
# breaks a target is left as $(FUZZ_DIR)/crash-* (or leak-*, timeout-*) to replay with the target.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= decoder timetext colorprofiles shortcuts settings versionanswer
fuzz: export ASAN_OPTIONS = detect_leaks=1
fuzz: export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/tests/ubsan.supp
fuzz: export LSAN_OPTIONS = suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
fuzz: deps
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DSONVALE_SANITIZE=fuzzer-no-link,address,undefined -DSONVALE_FUZZ_ENGINE=libfuzzer \
	    -DSONVALE_BUILD_BENCH=OFF; \
	fi
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@cd $(FUZZ_DIR) && for t in $(FUZZ_TARGETS); do \
	  mkdir -p corpus/$$t && echo "fuzz: $$t for $(FUZZ_SECONDS) s" && \
	  ./fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
	    corpus/$$t $(CURDIR)/fuzz/corpus/$$t || exit 1; \
	done
	@echo "fuzz: no findings"

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR) $(ASAN_DIR) $(FUZZ_DIR)
