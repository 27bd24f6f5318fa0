# Tolvane: the set-up and everyday commands. Each target first installs any
# missing Debian packages (scripts/setup.sh), then configures and builds.
BUILD_DIR   ?= build/release
TEST_DIR    ?= build/test
JOBS        ?= $(shell nproc)

.PHONY: run test sanitize format-check bench format setup build clean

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

# The whole suite again, built by clang with the address and
# undefined-behaviour sanitizers; any finding fails its test.
SANITIZE_DIR ?= build/sanitize
$(SANITIZE_DIR)/build.ninja: | setup
	cmake --preset sanitize

sanitize: setup $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Fails when a source file is not formatted as .clang-format says.
format-check: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

bench: build
	@scripts/bench.sh $(BUILD_DIR)

format: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
