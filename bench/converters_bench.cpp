// The encoder's and the decoder's loops over in-memory files: each iteration
// is a whole run of the program on a 1 MiB binary file or its text form, in
// the in-memory host's files, so that the figures follow the loops and
// not a disk.
// Throughput is counted in bytes of the binary file, as bench/run.sh counts.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "platform/memory/memory_host.h"

namespace {

const size_t kInputSize = 1 << 20;

std::vector<uint8_t> repeatedTo(const std::vector<uint8_t>& piece, size_t size) {
  std::vector<uint8_t> bytes;
  while (!piece.empty() && bytes.size() < size) bytes.insert(bytes.end(), piece.begin(), piece.end());
  bytes.resize(piece.empty() ? 0 : size);
  return bytes;
}

std::vector<uint8_t> fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> randomBytes() {
  std::mt19937 generator(8);
  std::vector<uint8_t> bytes(kInputSize);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

// A real program, the same on every run of one machine.
std::vector<uint8_t> programBytes() { return repeatedTo(fileBytes("/bin/bash"), kInputSize); }

// Real text with its line ends.
std::vector<uint8_t> textBytes() {
  return repeatedTo(fileBytes("/usr/share/common-licenses/GPL-3"), kInputSize);
}

const std::vector<uint8_t>& input(int kind) {
  static const std::vector<uint8_t> inputs[3] = {randomBytes(), programBytes(), textBytes()};
  return inputs[kind];
}

const char* const kInputNames[3] = {"random", "program", "text"};
const char* const kSettings[2] = {"", " + ^^31"};

// Runs the whole program once with the options as typed after its name;
// returns the exit code.
int run(const std::string& options) {
  const std::string tail = options + '\r';
  memory_host::setCommandTail(reinterpret_cast<const uint8_t*>(tail.c_str()));
  return memory_host::run().exitCode;
}

// Starts a benchmark with no file but IN.BIN.
void putInput(const std::vector<uint8_t>& binary) {
  memory_host::clear();
  memory_host::addFile("IN.BIN", binary, 0x18CF, 0x63C0);
}

void encode(benchmark::State& state, int kind, const char* options, Kernel kernel) {
  const std::vector<uint8_t>& binary = input(kind);
  if (binary.empty()) return state.SkipWithError("no input file");
  if (!forceKernel(kernel)) return state.SkipWithError("not on this CPU");
  putInput(binary);
  const std::string commandLine = std::string("FIN.BIN") + options;
  for (auto _ : state) {
    memory_host::removeFile("IN.FFF");
    if (run(commandLine) != 0) return state.SkipWithError("the encoder failed");
  }
  unforceKernel();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * binary.size()));
  state.counters["text_bytes"] = static_cast<double>(memory_host::findFile("IN.FFF")->bytes.size());
}

void decode(benchmark::State& state, int kind, const char* options, Kernel kernel) {
  const std::vector<uint8_t>& binary = input(kind);
  if (binary.empty()) return state.SkipWithError("no input file");
  putInput(binary);
  if (!forceKernel(kernel)) return state.SkipWithError("not on this CPU");
  if (run(std::string("FIN.BIN") + options) != 0) {
    return state.SkipWithError("the encoder failed");
  }
  for (auto _ : state) {
    memory_host::removeFile("IN.BIN");
    if (run("FIN.FFF") != 0) return state.SkipWithError("the decoder failed");
  }
  const memory_host::File* restored = memory_host::findFile("IN.BIN");
  if (restored == nullptr || restored->bytes != binary) return state.SkipWithError("not restored");
  unforceKernel();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * binary.size()));
}

// encode/random/default/avx2, ..., encode/text/+_^^31/named (each kernel
// that runs here), decode/random/default, ..., decode/text/+_^^31 (the
// fastest kernel), then the decoder with each kernel forced:
// decode_named/random/default, ..., decode_avx2/text/+_^^31.
int registerAll() {
  for (int kind = 0; kind < 3; ++kind) {
    for (const char* options : kSettings) {
      std::string suffix = std::string(kInputNames[kind]) + (*options ? "/+_^^31" : "/default");
      for (int k = kernelCount() - 1; k >= 0; --k) {
        const Kernel kernel = static_cast<Kernel>(k);
        if (!kernelRuns(kernel)) continue;
        benchmark::RegisterBenchmark(("encode/" + suffix + "/" + kernelName(kernel)).c_str(), encode,
                                     kind, options, kernel);
      }
      benchmark::RegisterBenchmark(("decode/" + suffix).c_str(), decode, kind, options,
                                   fastestKernel());
    }
  }
  for (int k = kKernelNamed; k < kernelCount(); ++k) {
    const Kernel kernel = static_cast<Kernel>(k);
    if (!kernelRuns(kernel)) continue;
    for (int kind = 0; kind < 3; ++kind) {
      for (const char* options : kSettings) {
        const std::string name = std::string("decode_") + kernelName(kernel) + "/" +
                                 kInputNames[kind] + (*options ? "/+_^^31" : "/default");
        benchmark::RegisterBenchmark(name.c_str(), decode, kind, options, kernel);
      }
    }
  }
  return 0;
}

const int registered = registerAll();

}  // namespace

BENCHMARK_MAIN();
