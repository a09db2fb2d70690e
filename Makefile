# Quorvales: the two commands of a fresh machine are `make run` and `make test`.
BUILD_TYPE ?= RelWithDebInfo
ifeq ($(SANITIZE),1)
BUILD ?= build-sanitize
SAN_FLAGS := -DQV_SANITIZE=ON
else
BUILD ?= build
SAN_FLAGS :=
endif
ifeq ($(WERROR),1)
WERROR_FLAGS := -DQV_WERROR=ON
endif
# Half the processors beyond four: on the shared 8-way machines we build on, eight jobs finish no sooner
# than four and burn half again as much processor time waiting on one another.
JOBS ?= $(shell n=$$(nproc); if [ $$n -gt 8 ]; then echo $$((n / 2)); elif [ $$n -gt 4 ]; then echo 4; else echo $$n; fi)
CTEST_ARGS ?=
# Further CMake settings for the configure, e.g. CMAKE_ARGS=-DQV_PCH=ON.
CMAKE_ARGS ?=

.PHONY: deps configure build run test test-media bench fuzz clean format

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(SAN_FLAGS) $(WERROR_FLAGS) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The desktop entry and the show document type go into the user's share folder first.
run: build
	@./scripts/install-desktop.sh $(BUILD)/src/app/quorvales
	./$(BUILD)/src/app/quorvales

# Starts the private test services (PulseAudio and PipeWire servers with null sinks, an Xvfb display), runs
# CTest against them, stops them, and ends with CTest's summary.
test: build
	@QV_TEST_JOBS=$(JOBS) ./scripts/run-tests.sh $(BUILD) $(CTEST_ARGS)

# Real sound files from Debian's packages and FFmpeg transcodes of them (fetched once into a cache folder
# outside the repository, see scripts/media-corpus.sh), each compared with its codec library's own decode.
# Not part of `make test`: it downloads and takes minutes.
test-media: configure
	@cmake --build $(BUILD) -j $(JOBS) --target qv_media_corpus_check
	@./scripts/media-corpus.sh $(BUILD)/tests/media_corpus/qv_media_corpus_check

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target qv_benches
	@./scripts/run-bench.sh $(BUILD)

# Coverage-guided fuzzing of the media reader, the show decoder and the workspace reader (clang,
# libFuzzer), each for FUZZ_SECONDS, in build-fuzz/. Not part of `make test` or CI.
FUZZ_SECONDS ?= 120
fuzz: deps
	@./scripts/run-fuzz.sh $(FUZZ_SECONDS)

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build build-sanitize build-fuzz
