// Runs a fuzz target without libFuzzer, so that any compiler can build it and ctest can run it: every file
// of the corpus folders given once, then mutations of them for a while. A crash, an uncaught exception, a
// sanitizer's report or an input that runs too long ends the run with a failure, after the input that did it
// has been written to the working folder (crash-input or timeout-input) to be replayed.
//
//   fuzz_NAME [-seconds=N] [-runs=N] [-seed=N] [-max_len=N] [-timeout=N] CORPUS_FOLDER_OR_FILE...
//
// The seed is fixed by default, so a run tries the same inputs in the same order; only how many it gets
// through in the time given depends on the machine.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// Present only when a sanitizer's run-time is linked in.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

using TBytes = std::vector<uint8_t>;

struct TOptions {
  double seconds = 2;
  uint64_t runs = UINT64_MAX;  // mutated inputs at most
  uint32_t seed = 1;
  size_t maxLen = 0;      // 0: twice the largest seed, at least 4096
  unsigned timeout = 25;  // seconds one input may take
  std::vector<std::string> inputs;
};

// The input being run, for the handlers below (which may only use async-signal-safe calls).
const uint8_t* currentData = nullptr;
size_t currentSize = 0;

void WriteCurrentInput(const char* fileName) {
  const int fd = ::open(fileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  size_t done = 0;
  while (done < currentSize) {
    const ssize_t n = ::write(fd, currentData + done, currentSize - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  static const char note[] = "\nfuzz: the input that failed is in the working folder\n";
  (void)!::write(2, note, sizeof note - 1);
}

void OnFatalSignal(int signal) {
  WriteCurrentInput("crash-input");
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void OnTimeout(int) {
  static const char note[] = "\nfuzz: an input ran longer than the time-out\n";
  (void)!::write(2, note, sizeof note - 1);
  WriteCurrentInput("timeout-input");
  ::_exit(70);
}

void OnSanitizerDeath() {
  WriteCurrentInput("crash-input");
}

void InstallHandlers() {
  for (const int s : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) ::signal(s, OnFatalSignal);
  ::signal(SIGALRM, OnTimeout);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(OnSanitizerDeath);
}

bool Flag(const char* arg, const char* name, std::string& value) {
  const size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  value = arg + n + 1;
  return true;
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (Flag(argv[i], "-seconds", value))
      options.seconds = std::stod(value);
    else if (Flag(argv[i], "-runs", value))
      options.runs = std::stoull(value);
    else if (Flag(argv[i], "-seed", value))
      options.seed = static_cast<uint32_t>(std::stoul(value));
    else if (Flag(argv[i], "-max_len", value))
      options.maxLen = std::stoul(value);
    else if (Flag(argv[i], "-timeout", value))
      options.timeout = static_cast<unsigned>(std::stoul(value));
    else if (argv[i][0] == '-')
      std::fprintf(stderr, "fuzz: ignoring option %s\n", argv[i]);
    else
      options.inputs.emplace_back(argv[i]);
  }
  return options;
}

TBytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The seeds in a stable order: the files of each folder sorted by name.
std::vector<TBytes> LoadCorpus(const std::vector<std::string>& inputs) {
  std::vector<TBytes> corpus;
  for (const std::string& input : inputs) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(input)) {
      for (const auto& entry : std::filesystem::directory_iterator(input))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
    } else {
      files.emplace_back(input);
    }
    for (const auto& file : files) corpus.push_back(ReadFile(file));
  }
  return corpus;
}

void Run(const TBytes& input, unsigned timeout) {
  // A copy of exactly the input's size, so that a read past its end is a read past an allocation.
  const std::unique_ptr<uint8_t[]> copy(new uint8_t[std::max<size_t>(input.size(), 1)]);
  std::copy(input.begin(), input.end(), copy.get());
  currentData = copy.get();
  currentSize = input.size();
  ::alarm(timeout);
  LLVMFuzzerTestOneInput(copy.get(), input.size());
  ::alarm(0);
  currentData = nullptr;
  currentSize = 0;
}

// Values that tend to sit on the edges of whatever a byte or a number means.
constexpr uint8_t kInteresting[] = {0,   1,   0x7F, 0x80, 0xFF, '0', '9', '-',
                                    '.', ':', '=',  '<',  '>',  ' ', '\n'};

class TMutator {
 public:
  TMutator(uint32_t seed, size_t maxLen) : random_(seed), maxLen_(maxLen) {}

  TBytes Mutate(const std::vector<TBytes>& corpus) {
    TBytes data = corpus.empty() ? TBytes{} : corpus[Below(corpus.size())];
    const size_t steps = 1 + Below(4);
    for (size_t i = 0; i < steps; ++i) Step(data, corpus);
    if (data.size() > maxLen_) data.resize(maxLen_);
    return data;
  }

 private:
  size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
  uint8_t Byte() { return static_cast<uint8_t>(Below(256)); }

  void Step(TBytes& data, const std::vector<TBytes>& corpus) {
    const size_t at = Below(data.size() + 1);
    switch (Below(8)) {
      case 0:  // flip a bit
        if (!data.empty()) data[Below(data.size())] ^= static_cast<uint8_t>(1u << Below(8));
        break;
      case 1:  // a random byte
        if (!data.empty()) data[Below(data.size())] = Byte();
        break;
      case 2:  // an edge value
        if (!data.empty()) data[Below(data.size())] = kInteresting[Below(std::size(kInteresting))];
        break;
      case 3: {  // insert random bytes
        TBytes bytes(1 + Below(16));
        for (uint8_t& b : bytes) b = Byte();
        data.insert(data.begin() + static_cast<ptrdiff_t>(at), bytes.begin(), bytes.end());
        break;
      }
      case 4:  // erase a run
        if (at < data.size())
          data.erase(data.begin() + static_cast<ptrdiff_t>(at),
                     data.begin() + static_cast<ptrdiff_t>(std::min(data.size(), at + 1 + Below(64))));
        break;
      case 5: {  // repeat a run
        if (at >= data.size()) break;
        const TBytes run(data.begin() + static_cast<ptrdiff_t>(at),
                         data.begin() + static_cast<ptrdiff_t>(std::min(data.size(), at + 1 + Below(32))));
        data.insert(data.begin() + static_cast<ptrdiff_t>(Below(data.size() + 1)), run.begin(), run.end());
        break;
      }
      case 6:  // cut short
        data.resize(Below(data.size() + 1));
        break;
      default: {  // splice in a piece of another seed
        if (corpus.empty()) break;
        const TBytes& other = corpus[Below(corpus.size())];
        if (other.empty()) break;
        const size_t from = Below(other.size());
        const size_t length = 1 + Below(other.size() - from);
        data.insert(data.begin() + static_cast<ptrdiff_t>(at), other.begin() + static_cast<ptrdiff_t>(from),
                    other.begin() + static_cast<ptrdiff_t>(from + length));
        break;
      }
    }
  }

  std::mt19937 random_;
  size_t maxLen_;
};

}  // namespace

int main(int argc, char** argv) {
  const TOptions options = ParseOptions(argc, argv);
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  InstallHandlers();

  const std::vector<TBytes> corpus = LoadCorpus(options.inputs);
  size_t maxLen = options.maxLen;
  if (maxLen == 0) {
    maxLen = 4096;
    for (const TBytes& seed : corpus) maxLen = std::max(maxLen, 2 * seed.size());
  }
  for (const TBytes& seed : corpus) Run(seed, options.timeout);
  Run({}, options.timeout);

  TMutator mutator(options.seed, maxLen);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
  uint64_t runs = 0;
  while (runs < options.runs && std::chrono::steady_clock::now() < end) {
    Run(mutator.Mutate(corpus), options.timeout);
    ++runs;
  }
  std::printf("fuzz: %zu seeds and %llu mutated inputs (seed %u), no failure\n", corpus.size(),
              static_cast<unsigned long long>(runs), options.seed);
  return 0;
}
