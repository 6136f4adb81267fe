# make run   installs what is missing, builds and starts the phone book
# make test  installs what is missing, builds and runs every test
BUILD_DIR := build
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench bench-1m screenshot package clean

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

# make bench     phone books of 10,000 and 100,000 contacts (data store, main window, export)
# make bench-1m  the same and 1,000,000 contacts (takes several minutes)
bench: build
	./$(BUILD_DIR)/benchmarks/bench_data

bench-1m: build
	./$(BUILD_DIR)/benchmarks/bench_data --with-1m

# make screenshot  pictures of every window under Xvfb, in build/screenshots/
screenshot: build
	rm -rf $(BUILD_DIR)/screenshots
	xvfb-run -a -s "-screen 0 1280x1024x24" ./$(BUILD_DIR)/tests/screenshots/phonebook_screenshots $(BUILD_DIR)/screenshots

# make package  a Debian package of the program, build/kelvad-phonebook_<version>_<arch>.deb
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
