# The two commands of the README: `make demo` and `make test`. The rest are their steps.
SHELL := /bin/bash
JOBS ?= $(shell scripts/jobs)
# Paths relative to the checkout, so fresh clones on the same machine share the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
# The clang trees precompile the test suites' common headers; the cache serves the units that use
# them only when it overlooks the header's time stamps and the compiler's predefined macros.
export CCACHE_SLOPPINESS := pch_defines,time_macros
# A cold build of the trees adds about 2 GB to the cache, and the entries of earlier builds stay
# beside them until evicted: room for several, so that CI's fresh clone still finds what the
# session before it built (the default is 5 GB).
export CCACHE_MAXSIZE ?= 20G
VENV := .venv
CMAKE_COMMON := -G Ninja -DQMD_BUILD_MODULE=OFF
# Line tables only: enough for sanitizer and debugger backtraces, and the record templates
# compile in about two thirds of the time and memory that full debug information costs.
DEBUG_INFO := -g1
# The release tree's test programs are optimised less than the engine's libraries (which keep the
# tree's flags): optimising the record templates each test unit instantiates was most of its time.
# The sanitizer trees compile them at -O0 (half the CPU of -O1 under clang's sanitizers; the
# document and builder suites keep -O1, tests/cpp/CMakeLists.txt) and run them on a larger stack
# (TEST_STACK_KB), and share a precompiled header per suite; there each engine layer's units
# share one too (a third of a heavy unit's time was parsing the model's headers), and a suite's
# units are compiled a few to an object (tests/cpp/CMakeLists.txt), which instantiates the record
# templates once for the batch. The release tree batches its test units too, every suite a few to
# an object with its heaviest units alone (QMD_TEST_LIGHT_BATCH_<layer> and QMD_TEST_LIGHT_ALONE,
# tests/cpp/CMakeLists.txt): batched as the clang trees' are, most of its objects had taken 24 to
# 29 s of CPU, too near the limit of 30 s of wall time a CI machine under a full build would hold
# them to. Its test units are compiled at -Og, which runs fewer of g++'s
# passes than -O1 (none that would get in a debugger's way, such as inlining a function called
# once): 141 of its objects took 1,311 compile-seconds at -O1 and 904 at -Og, cold with the cache
# off on two pinned cores. -O0 does not pay: 63 units took 475 compile-seconds at -O0 and 472 at
# -O1, as it leaves more code to emit. Its suites of eight units or more share a precompiled
# header (a quarter of a test unit's time; g++'s header is a file of some 250 MB, which a smaller
# suite does not earn back); its engine layers do not, where optimising at -O2 leaves the header's
# parse a tenth of a unit. The display builder's suite precompiles nothing: its units took as long
# with its header as without, and g++ spent about 27 s writing that header (twice the time of
# parsing it), the slowest object of the tree. The structured export's suite precompiles nothing
# either: g++ took 25.5 s on an idle machine and 30.5 s under a full build to write its 328 MB
# header, where its heaviest unit takes 20 s without it. Nor does the document's suite: its header
# took 26.7 s on an idle machine and 33.8 s in a build at 12 jobs on 15 cores, and saved its five
# objects 0.6 to 2.3 s each (the heaviest 21.0 s without it, 20.4 with it). These three, and the
# suites of three to seven objects, precompile GoogleTest's header alone (tests/cpp/CMakeLists.txt):
# 86 MB written in about 5 s, 2 to 3 s less for each of their units.
# clang reads a precompiled header lazily, so a unit pays little for what it does not use: its
# trees take every header an eighth of the units reach (a suite's few units that open whole
# packages no longer parse the model's codecs each), where g++ keeps to a quarter.
# The release tree's test programs are linked without debug sections: nothing reads them there (the
# clang trees' programs keep theirs for the sanitizers' reports), and with them a program took four
# times as long to link and eight times the room (135 MB for the document suite's). For the same
# reason their own units are compiled without it (a tenth of a heavy unit's time went to writing it).
RELEASE_TESTS := -DQMD_THREAD_START_CHECK=ON -DQMD_TEST_LINK_FLAGS=-Wl,--strip-debug '-DQMD_TEST_CXX_FLAGS=-Og;-g0' -DQMD_TEST_UNITY=OFF \
  -DQMD_TEST_PCH=ON -DQMD_PCH_MIN_UNITS=8 '-DQMD_TEST_PCH_SKIP=display_builder;structured_export;docx_document'
# The clang trees compile a suite's test units four to an object (QMD_TEST_BATCH; a suite that sets
# its own batch in tests/cpp/CMakeLists.txt keeps it): at -O0 most of a test object is the code of
# its own tests, yet four units still share a tenth to a fifth of what two compile. Side by side on
# two cores with the cache off, two to an object and four: the reader suite's first sixteen units
# 45.9 and 40.7 compile-seconds, the seeding's first twelve 30.3 and 25.2, the model's 83.7 and 68.1.
SANITIZER_TESTS := -DQMD_TEST_CXX_FLAGS=-O0 -DQMD_TEST_PCH=ON -DQMD_LAYER_PCH=ON -DQMD_PCH_SHARE=8 -DQMD_TEST_BATCH=4
# The fuzz targets' units four to an object (fuzz/CMakeLists.txt). Their units stay at the tree's
# -O1: at -O0 they compiled in 299 compile-seconds where they took 403, but the linker took the
# harnesses' unoptimised copies of inline engine code over the engine's, and the targets ran their
# inputs 2 to 6 times slower (15 targets, each over the corpus it made in 15 s).
SANITIZER_FUZZ := -DQMD_FUZZ_BATCH=4
# The clang trees compile each engine layer's units a few to an object too (QMD_LAYER_UNITY,
# cmake/QmdTargets.cmake; README "The two commands"): an engine unit spent most of its time parsing
# the same headers and instantiating the same record templates as its neighbours, which a batch
# does once. Four units to an object; two for the model's units (up to 93 s each under load 18,
# where a pair took at most 62) and for the layers whose batches of four passed 60 s under that
# load, and for the document's (a four of its save, file and layout calls took 63.7 s in a CI run
# at 11 jobs on 15 cores); the reader's two block content units (its tree reader and its builders of plain blocks,
# which took 64 s as one unit) stay alone. In the sanitizer tree, cold
# with the cache off at -j 3 on 8 shared cores (load 16 to 19), six layers (base, json, xml, opc,
# drawingml, docx_model) took 1,762 compile-seconds one unit to an object and 662 batched.
# The layout input's and builder input's unions have their members compiled one union to a unit,
# each alone in this tree: all of a layer's in one unit took 95.9 s here under load, its four
# unions 4.7 to 23.1 (the release tree, where each takes 2 to 8 s, batches them with its layer's).
empty :=
space := $(empty) $(empty)
UNION_UNITS := $(foreach u,block extent fragment run,layout_input/union_$(u).cpp) \
  $(foreach u,block fragment measure run watermark,build_input/union_$(u).cpp)
# The control listing's walk of the stories alone took 36 s here on an idle core (its code, twice
# over for the two roads it walks, not its headers): paired with the records' codecs it took 49 s,
# near the limit, so it is compiled alone and the layer's other three units as one (38 s).
SANITIZER_ALONE := docx_read/block_content_reader.cpp docx_read/plain_block_building.cpp control_listing/story_walk.cpp \
  $(UNION_UNITS)
SANITIZER_LAYERS := -DQMD_LAYER_UNITY=ON -DQMD_LAYER_BATCH=4 -DQMD_LAYER_BATCH_docx_model=2 -DQMD_LAYER_BATCH_docx_document=2 \
  -DQMD_LAYER_BATCH_layout_input=2 -DQMD_LAYER_BATCH_build_input=2 -DQMD_LAYER_BATCH_structured=2 -DQMD_LAYER_BATCH_structured_export=2 \
  -DQMD_LAYER_BATCH_control_listing=3 '-DQMD_LAYER_ALONE=$(subst $(space),;,$(strip $(SANITIZER_ALONE)))'
# The release tree compiles each engine layer's units a few to an object too: at -O2 most of a
# unit's time was instantiating and optimising the same record templates as its neighbours. Three
# to an object, two for the layers whose threes came near the tree's limit (structured, build input,
# document); the model's heavy units one to an object (a three of them took 39 s, and its units share
# least: each instantiates its own records' codecs), and the units that took 17 s or more alone
# in a cold build at 11 jobs on 15 cores stay alone. Measured there with the compiler cache off,
# beside other builds (load 15): the engine's 434 units took 3,488 compile-seconds one to an object
# and 2,076 three to an object; with the model, the heavy units and the pairs as above, 2,401 at
# load 15 to 21, where the model's units alone took 1.3 times their time in the first build.
# The light layers go five or six to an object, the model's light units five (its units of 10 s or
# more alone, RELEASE_MODEL_ALONE: its ten light units took 30.6 s of CPU two to an object and 25.6
# five, the heavier of the two 14.6 s; the drawing records' members, compiled once in
# run_drawing_items.cpp, took its five from 22.6 to 30.0 s), and the module's light units five (QMD_LAYER_BATCH_python,
# src/python/CMakeLists.txt); the reader's units four, its inline content reader alone (its 56 units
# compiled three to an object and four side by side, one core each at load 17: 268 and 253 s of
# CPU, the heaviest four 23.6 s), and the unions and the units under 9 s alone in a cold build at
# 2 jobs on 2 cores with their layer's (README "The two commands").
# The release tree's engine and module carry no debug information: line tables cost up to a fifth
# of an optimised unit's compile (the document layer's pair of its save and layout calls took 28.7
# s of CPU with them and 22.9 without; a tenth over four sampled units), and nothing reads them
# there. `make build RELEASE_DEBUG_INFO=-g1` puts them back for a profiler that wants lines.
RELEASE_DEBUG_INFO ?= -g0
RELEASE_CXX_FLAGS = -O2 $(RELEASE_DEBUG_INFO) -DNDEBUG
RELEASE_MODEL_ALONE := block_formatting_json chart_json document_json drawing_image_json drawing_shape_json \
  formatting_json package_json parsed_document run_drawing_items run_json story_content \
  story_content_json story_inline_json style_numbering_json
RELEASE_ALONE := build_input/drawing_blocks_json.cpp build_input/table_records_json.cpp \
  control_listing/control_records_json.cpp control_listing/story_walk.cpp display_list/primitive_json.cpp \
  docx_document/paragraph_text_replacement.cpp docx_read/block_content_reader.cpp docx_read/inline_content_reader.cpp \
  docx_read/package_opener.cpp docx_read/plain_block_building.cpp docx_write/header_footer_parts.cpp \
  export_session/export_session.cpp layout_input/paragraph_block_json.cpp seeding/document_seeding.cpp seeding/story_block_seeding.cpp \
  structured_export/block_walk.cpp structured_export/inline_walk.cpp structured_export/story_selection.cpp \
  structured_export/structured_export.cpp $(foreach u,$(RELEASE_MODEL_ALONE),docx_model/$(u).cpp)
RELEASE_LAYERS := -DQMD_LAYER_UNITY=ON -DQMD_LAYER_BATCH=3 -DQMD_LAYER_BATCH_docx_model=5 \
  -DQMD_LAYER_BATCH_structured=2 -DQMD_LAYER_BATCH_build_input=2 -DQMD_LAYER_BATCH_docx_document=2 \
  -DQMD_LAYER_BATCH_text=6 -DQMD_LAYER_BATCH_xml=5 -DQMD_LAYER_BATCH_opc=6 -DQMD_LAYER_BATCH_pagination=6 \
  -DQMD_LAYER_BATCH_raster=5 -DQMD_LAYER_BATCH_drawingml=5 -DQMD_LAYER_BATCH_crdt=5 -DQMD_LAYER_BATCH_markdown=6 \
  -DQMD_LAYER_BATCH_python=5 -DQMD_LAYER_BATCH_docx_read=4 \
  '-DQMD_LAYER_ALONE=$(subst $(space),;,$(strip $(RELEASE_ALONE)))'
# Builds a tree and notes its span and jobs beside it: scripts/compile_figures judges an object's
# compile time only when its build ran no more jobs than cores.
BUILD_TREE = started=$$(date +%s%N) && $(2) cmake --build $(1) -j $(JOBS) && \
  scripts/compile_figures --record $(1) $(JOBS) $$started

# The clang trees are configured, built and run with the checkout seen at one fixed path
# (scripts/at_fixed_path): clang writes the checkout's path into every precompiled header, so a
# fresh clone missed the compiler cache for each of their units and compiled both trees whole again.
# A tree configured at another path (before this, or where that path cannot be had) starts anew.
AT_FIXED := scripts/at_fixed_path
FRESH_IF_MOVED = $(AT_FIXED) bash -c 'cache=$(1)/CMakeCache.txt; [ ! -f $$cache ] || \
  grep -qx "CMAKE_CACHEFILE_DIR:INTERNAL=$$PWD/$(1)" $$cache || rm -rf $(1)'

# The C++ benchmarks are built by `make bench` alone: `make test` runs none of them, and they were a
# tenth of the release tree's compile (38 objects, some of the tree's slowest).
BENCH ?= OFF

.PHONY: demo test bootstrap check-layers configure-release build build-asan build-fuzz install test-cpp test-asan \
        test-fuzz test-python bench clean

demo: bootstrap install
	$(VENV)/bin/python examples/demo.py $(ARGS)

test: bootstrap check-layers build build-asan install
	@scripts/compile_figures --check $(COMPILE_LIMITS)
	$(MAKE) TREES_BUILT=1 test-cpp test-asan test-tsan test-fuzz test-python

bootstrap:
	@scripts/bootstrap

# No include may go up the layers or around a dependency the CMake targets do not declare.
# A test file keeps its names to itself, since it shares an object with others.
check-layers:
	@scripts/check_layers
	@scripts/check_test_namespaces

# The module is built in the release tree (`install`), so both configure it the same way first.
configure-release:
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMD_BUILD_BENCH=$(BENCH) \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(RELEASE_CXX_FLAGS)" $(RELEASE_TESTS) $(RELEASE_LAYERS)

build: configure-release
	$(call BUILD_TREE,build/release)

# One clang tree under ASan+UBSan serves the sanitizer tests and the libFuzzer targets: the
# engine is compiled once for both (the tests' own units go without the coverage instrumentation).
# Its engine stays at -O1: at -O0 it compiled in about a third less time, but the tests that read
# whole packages or long bodies ran three to five times as long (the ASan+UBSan ctest took 719 s of
# wall time against 239, one test past its 300 s), which costs a 2-core machine more than it saves.
# The clang trees link with LLVM's linker: their 31 programs (the fuzz engine and the test
# suites, with line tables) took 52 to 67 s of CPU to link with GNU ld, 27 to 32 with gold
# (which also warns 131 times a program about the sanitizer runtime's exported symbols) and 15
# to 16 with lld, each on one pinned core, relinked from `ninja -t commands`.
CLANG_LINK := -fuse-ld=lld-14
build-asan:
	$(call FRESH_IF_MOVED,build/sanitize)
	$(AT_FIXED) cmake -S . -B build/sanitize $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DQMD_BUILD_FUZZ=ON \
	  -DQMD_BUILD_TESTS=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_DEBUG="-O1 $(DEBUG_INFO)" \
	  -DCMAKE_EXE_LINKER_FLAGS=$(CLANG_LINK) -DQMD_TEST_ASAN_OPTIONS=$(ASAN_TEST_OPTIONS) $(SANITIZER_TESTS) $(SANITIZER_FUZZ) \
	  $(SANITIZER_LAYERS)
	$(call BUILD_TREE,build/sanitize,$(AT_FIXED))

build-fuzz: build-asan

# The module, built by scikit-build-core into the project's virtual environment. It is built in
# the release tree with the release tree's flags (pyproject.toml holds the same), so the engine's
# objects are compiled once for the C++ tests and the module; only the module's target is built.
# The development install carries the hidden test hooks (src/python/CMakeLists.txt).
install: configure-release
	started=$$(date +%s%N) && CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) $(VENV)/bin/python -m pip install -q \
	  --no-build-isolation -C build-dir=build/release -C build.targets=_quillmere_docx \
	  -C cmake.define.QMD_BUILD_MODULE=ON -C cmake.define.QMD_BUILD_TESTS=ON \
	  -C cmake.define.QMD_BUILD_BENCH=$(BENCH) -C cmake.define.QMD_PYTHON_TEST_HOOKS=ON \
	  -C "cmake.define.CMAKE_CXX_FLAGS_RELWITHDEBINFO=$(RELEASE_CXX_FLAGS)" . && \
	  scripts/compile_figures --record build/release $(JOBS) $$started

# No object over 30 s of wall time in the release trees or 60 s in the sanitizer tree, when it
# was built with no more jobs than cores; the slowest ten of each tree are printed either way.
COMPILE_LIMITS := build/release:30 build/sanitize:60
.PHONY: compile-times
compile-times:
	@scripts/compile_figures --check $(COMPILE_LIMITS)

test-cpp:
	ctest --test-dir build/release -j $(JOBS) --output-on-failure

# At -O0 under the sanitizers the record templates' frames are several times larger, and the depth
# tests (a model nested as deep as the readers go, copied, compared and written; some of it in
# inline code the linker may take from the test units over the engine's) passed with 16 MiB of
# stack where 8 failed: the clang trees' tests run with a soft limit of 64 MiB, which a thread
# gets as well (the C library sizes its threads' stacks by that limit). Running them by hand
# needs the same (`ulimit -S -s 65536`).
TEST_STACK_KB := 65536
# ASan's options for the sanitizer tree's tests, here alone (the tree's ctest properties are
# configured with them too, so that ctest run by hand runs the same): leaks are reported, and the
# quarantine of freed blocks is 64 MB where ASan's default is 256. Freed memory still stays
# poisoned behind a quarantine larger than most tests' heaps, so a use after free is still caught
# with both stacks; the tests' memory halved (a read of long tables 392 to 169 MB) and the
# kernel's time in them with it, where two of them share a two-core machine (README).
# The stack kept of each allocation stays at ASan's 30 frames: at 10 the allocation-heavy tests
# (the document reads, long tables, the record sizes) took no measurably less time.
ASAN_TEST_OPTIONS := detect_leaks=1:quarantine_size_mb=64
test-asan:
	ulimit -S -s $(TEST_STACK_KB) && ASAN_OPTIONS=$(ASAN_TEST_OPTIONS) UBSAN_OPTIONS=print_stacktrace=1 \
	  $(AT_FIXED) ctest --test-dir build/sanitize -j $(JOBS) --output-on-failure

# ThreadSanitizer over the code that runs on several threads: the C++ test files whose tests start
# threads (tests/cpp/threaded_tests.cmake; the release tree's programs fail a test that starts one
# from a file not listed there) and a replay of the main story's fuzz corpus (scanned ahead and
# built aside on workers), in a clang tree of its own that builds those files and the libraries
# they link alone (QMD_THREADED_TESTS_ONLY): with the whole suites of the reader, the writers, the
# source map and the export, most of whose tests run on one thread, it took 1,603 compile-seconds
# cold on 2 cores, 1,236 then and 887 now (README "The two commands"). ctest runs them as it runs the other
# trees' tests, a suite to a process, the slowest first, each under the tests' timeout.
.PHONY: build-tsan test-tsan
build-tsan:
	$(call FRESH_IF_MOVED,build/tsan)
	$(AT_FIXED) cmake -S . -B build/tsan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DQMD_BUILD_TESTS=ON -DQMD_FUZZ_REPLAY=ON \
	  -DQMD_THREADED_TESTS_ONLY=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_DEBUG="-O1 $(DEBUG_INFO) -fsanitize=thread" \
	  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread $(CLANG_LINK)" $(SANITIZER_TESTS) $(SANITIZER_LAYERS)
	started=$$(date +%s%N) && $(AT_FIXED) cmake --build build/tsan -j $(JOBS) --target qmd_threaded_tests && \
	  scripts/compile_figures --record build/tsan $(JOBS) $$started

test-tsan: build-tsan
	ulimit -S -s $(TEST_STACK_KB) && TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1" \
	  $(AT_FIXED) ctest --test-dir build/tsan -j $(JOBS) --output-on-failure

# Run by `make test`, whose trees are built before its tests (TREES_BUILT), the fuzz phase starts at
# once: building its tree again configured it again, 11 s of one core on a cold two-core run.
test-fuzz: $(if $(TREES_BUILT),,build-fuzz)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(JOBS) $(AT_FIXED) fuzz/run.sh build/sanitize/fuzz

# The Python tests run spread over JOBS processes, in two runs: first every test but those that
# sweep what the whole session opened, whose processes leave what they opened in a folder; then
# those sweeps, which read it, each split into shards that are spread over the processes too. An
# idle process takes tests queued for a busy one, since the shards and the tests differ in cost.
SESSION_PACKAGES := build/session-packages
test-python:
	rm -rf $(SESSION_PACKAGES)
	QMD_SESSION_PACKAGES=$(SESSION_PACKAGES) $(VENV)/bin/python -m pytest -q -n $(JOBS) --dist worksteal -m "not runs_last" tests/python
	QMD_SESSION_PACKAGES=$(SESSION_PACKAGES) $(VENV)/bin/python -m pytest -q -n $(JOBS) --dist worksteal -m runs_last tests/python

bench:
	$(MAKE) build install BENCH=ON
	$(VENV)/bin/python bench/run.py build/release/bench

clean:
	rm -rf build
