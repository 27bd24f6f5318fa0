# Tolvane: the set-up and everyday commands. Each target first installs any
# missing Debian packages (scripts/setup.sh), then configures and builds.
BUILD_DIR   ?= build/release
TEST_DIR    ?= build/test
JOBS        ?= $(shell nproc)

.PHONY: run test bench format setup build clean

setup:
	@scripts/setup.sh

$(BUILD_DIR)/build.ninja: | setup
	cmake --preset release

$(TEST_DIR)/build.ninja: | setup
	cmake --preset test

build: setup $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD_DIR)/src/tolvane

test: setup $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@scripts/bench.sh $(BUILD_DIR)

format: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
