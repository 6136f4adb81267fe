# make run   installs what is missing, builds and starts the phone book
# make test  installs what is missing, builds and runs every test
BUILD_DIR := build
CMAKE_FLAGS ?=

.PHONY: deps configure build run test test-sanitize fuzz bench bench-1m bench-load screenshot package clean

deps:
	@./scripts/install-deps.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/phonebook

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j2
	$(MAKE) test-sanitize

# The core and its tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan; part of make test.
SANITIZE_DIR := build-asan
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DPHONEBOOK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) --target phonebook_core_tests
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -L core --output-on-failure -j2

# make fuzz  builds the fuzzing targets with clang's libFuzzer in build-fuzz
# and runs each for FUZZ_SECONDS (3 minutes), growing its corpus in
# tests/fuzz/corpus and then keeping there only the inputs that reach
# something new; an input that breaks a target is saved in
# tests/fuzz/crashes, where make test replays it. Inputs are up to 4 KiB,
# and up to 16 KiB for a block of the search's cache, whose smallest is
# over 4 KiB.
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_TARGETS := settings connection_text export vcard export_reader cache_block
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DPHONEBOOK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) $(addprefix --target fuzz_,$(FUZZ_TARGETS))
	for t in $(FUZZ_TARGETS); do \
		len=4096; [ $$t = cache_block ] && len=16384; \
		mkdir -p tests/fuzz/crashes/$$t && \
		./$(FUZZ_DIR)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=$$len -timeout=10 \
			-artifact_prefix=tests/fuzz/crashes/$$t/ -print_final_stats=1 tests/fuzz/corpus/$$t || exit 1; \
		rm -rf $(FUZZ_DIR)/corpus-$$t && mkdir -p $(FUZZ_DIR)/corpus-$$t && \
		./$(FUZZ_DIR)/tests/fuzz/fuzz_$$t -merge=1 $(FUZZ_DIR)/corpus-$$t tests/fuzz/corpus/$$t && \
		rm -f tests/fuzz/corpus/$$t/* && cp $(FUZZ_DIR)/corpus-$$t/* tests/fuzz/corpus/$$t/ || exit 1; \
	done

# make bench     phone books of 10,000 and 100,000 contacts (data store, main window, export)
# make bench-1m  the same and 1,000,000 contacts (takes several minutes)
# Each closes with the table and the SUMMARY line made from the benchmarks' JSON output.
BENCH_JSON := $(BUILD_DIR)/benchmarks/bench_data.json
bench: build
	./$(BUILD_DIR)/benchmarks/bench_data --benchmark_out=$(BENCH_JSON) --benchmark_out_format=json
	python3 scripts/bench_table.py $(BENCH_JSON)
	./$(BUILD_DIR)/benchmarks/bench_access

bench-1m: build
	./$(BUILD_DIR)/benchmarks/bench_data --with-1m --benchmark_out=$(BENCH_JSON) --benchmark_out_format=json
	python3 scripts/bench_table.py $(BENCH_JSON) --with-1m

# make bench-load  10,000 adds and searches in a row on 1,000,000 contacts;
# fails when the memory grows (generating the phone book takes minutes once)
bench-load: build
	./$(BUILD_DIR)/benchmarks/bench_load

# make screenshot  pictures of every window under Xvfb, in build/screenshots/,
# and the main and settings windows on a high-density screen (scale 2, 192 DPI)
# in build/screenshots/scale2/
SCALE2_SCENES := main_window_showing_contact settings_1_general settings_3_fields settings_4_database
screenshot: build
	rm -rf $(BUILD_DIR)/screenshots
	xvfb-run -a -s "-screen 0 1280x1024x24" ./$(BUILD_DIR)/tests/screenshots/phonebook_screenshots $(BUILD_DIR)/screenshots
	QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 2560x2048x24 -dpi 192" \
		./$(BUILD_DIR)/tests/screenshots/phonebook_screenshots $(BUILD_DIR)/screenshots/scale2 $(SCALE2_SCENES)

# make package  a Debian package of the program, build/kelvad-phonebook_<version>_<arch>.deb
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
