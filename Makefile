# Thin layer over CMake: every command first makes sure Debian's packages are there, those it
# needs: building, installing and running the programs need far less than testing them.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
# What an install puts in place, and nothing else.
PROGRAMMES := dorvane dorvane-feries documentation

.PHONY: deps build programmes run test test-asan test-kwin test-plasma test-panneaux test-gnome test-agenda \
	test-sway install uninstall package clean

deps:
	@bash scripts/installe-dependances.sh

# Everything, tests included, warnings as errors.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVANE_WERROR=ON -DBUILD_TESTING=ON \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	cmake --build $(BUILD) -j $(JOBS)

# The programs alone, as a user or a packager builds them: warnings stay warnings, and a fresh
# build folder configures no tests. A folder that make build configured keeps its settings, so
# switching between the two rebuilds nothing.
programmes:
	@bash scripts/installe-dependances.sh construction
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMMES)

# Without a display, lance.sh shows Dorvane on a virtual desktop of its own.
run: programmes
	@$(if $(DISPLAY)$(WAYLAND_DISPLAY),,bash scripts/installe-dependances.sh execution)
	@bash scripts/lance.sh $(BUILD)

# The desktop tests run one at a time: each brings up a whole desktop (X server, window manager,
# tray host, bus), and two of them racing for the same cores test the window manager's timing
# rather than Dorvane.
CTEST = ctest --output-on-failure --test-dir
# Desktops too heavy to install for every make test, each run by a target of its own below.
A_PART := kwin plasma panneaux gnome agenda
vide :=
EXCLUS := $(subst $(vide) $(vide),|,$(A_PART))
test: build
	$(CTEST) $(BUILD) -LE desktop -j $(JOBS)
	$(CTEST) $(BUILD) -L desktop -LE "$(EXCLUS)"
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-fuzz

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DDORVANE_WERROR=ON -DDORVANE_SANITIZE=ON
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	$(CTEST) $(BUILD_ASAN) -LE desktop -j $(JOBS)
	$(CTEST) $(BUILD_ASAN) -L desktop -LE "$(EXCLUS)"

# Each desktop too heavy for every make test has its package group and its test label under
# the same name: make test-kwin (KWin's frame), test-plasma (KDE Plasma's panel), test-panneaux
# (LXQt's and MATE's panels), test-gnome (GNOME Shell on X11 and as a Wayland compositor),
# test-agenda (the export imported by GNOME Calendar).
$(addprefix test-,$(A_PART)): test-%: build
	@bash scripts/installe-dependances.sh $*
	$(CTEST) $(BUILD) -L $*

# sway with waybar alone (make test runs it too).
test-sway: build
	@bash scripts/installe-dependances.sh tests
	$(CTEST) $(BUILD) -L sway

# make install [PREFIX=/some/where] [AUTOSTART=1]: into ~/.local by default, where the settings
# file beside the program stays writable; AUTOSTART=1 adds the entry that starts Dorvane with
# the session.
PREFIX ?= $(HOME)/.local
install: programmes
	rm -f $(BUILD)/install_manifest*.txt
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
ifeq ($(AUTOSTART),1)
	cmake --install $(BUILD) --prefix "$(PREFIX)" --component autostart --strip
endif

# Removes the files that the last make install put in place, as CMake listed them in the build
# folder, and Dorvane's own documentation folder once empty; the settings files are the user's
# and stay.
uninstall:
	@awk 1 $(BUILD)/install_manifest*.txt 2>/dev/null | xargs -r -d '\n' rm -fv
	@awk '/\/doc\/dorvane\/[^/]*$$/ { sub("/[^/]*$$", ""); print }' $(BUILD)/install_manifest*.txt 2>/dev/null | \
	  sort -u | xargs -r -d '\n' rmdir --ignore-fail-on-non-empty
	@rm -f $(BUILD)/install_manifest*.txt

# The Debian package, $(BUILD)/dorvane_<version>_<architecture>.deb, built by dpkg-buildpackage
# from a clean copy of the sources, its build-time tests included (DEB_BUILD_OPTIONS=nocheck
# skips them):
#   sudo apt install ./build/dorvane_*.deb
package:
	@bash scripts/installe-dependances.sh construction paquet
	bash scripts/construit-paquet.sh $(BUILD)

# Two packages built from two copies of the sources at different paths must be the same bytes.
# Two whole builds: a target of its own, not part of make test.
.PHONY: reproductible
reproductible:
	@bash scripts/installe-dependances.sh construction paquet
	bash scripts/reproductible.sh $(BUILD)/reproductible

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
	@bash scripts/installe-dependances.sh construction execution bench
	cmake -S bench -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-bench -j $(JOBS)
	bash bench/mesure.sh build-bench

# Where a start-up goes, Dorvane beside the floor, in both font settings (bench/profil.sh).
.PHONY: bench-profil
bench-profil:
	@bash scripts/installe-dependances.sh construction execution bench
	cmake -S bench -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-bench -j $(JOBS)
	bash bench/profil.sh build-bench

# Every build folder the targets above make.
clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-fuzz build-bench
