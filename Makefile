# Thin layer over CMake: every command first makes sure Debian's packages are there.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: deps build run test test-asan install clean

deps:
	@bash scripts/installe-dependances.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVANE_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/lance.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-fuzz

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DDORVANE_WERROR=ON -DDORVANE_SANITIZE=ON
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS)

# make install [PREFIX=/some/where] [AUTOSTART=1]: into ~/.local by default, where the settings
# file beside the program stays writable; AUTOSTART=1 adds the entry that starts Dorvane with
# the session.
PREFIX ?= $(HOME)/.local
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"
ifeq ($(AUTOSTART),1)
	cmake --install $(BUILD) --prefix "$(PREFIX)" --component autostart
endif

# libFuzzer needs clang: the fuzz targets are a project of their own, with a build of their own.
# A short run of each; README.md tells how to run one for longer.
.PHONY: test-fuzz
test-fuzz: deps
	cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS)
	ctest --test-dir build-fuzz --output-on-failure -j $(JOBS)

# Benchmarks, apart from the tests: Dorvane against its references, measured in one run.
.PHONY: bench
bench:
	@bash scripts/installe-dependances.sh bench
	cmake -S bench -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-bench -j $(JOBS)
	bash bench/mesure.sh build-bench

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
