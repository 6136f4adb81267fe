# make run   installs what is missing, builds and starts the phone book
# make test  installs what is missing, builds and runs every test
BUILD_DIR := build
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench clean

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

clean:
	rm -rf $(BUILD_DIR)
