// The input and output alone of a conversion, with no conversion: reads IN
// to its end in reads of 32,768 bytes, then writes SIZE bytes to OUT in
// writes of WRITE bytes (the last one shorter).  bench/run.sh times it with
// the sizes and writes of each mirzel run, as the floor that run's I/O
// pattern sets.
//
//   io_floor IN OUT SIZE WRITE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

unsigned char buffer[131072];

bool writeAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s IN OUT SIZE WRITE\n", argv[0]);
    return 2;
  }
  const size_t size = std::strtoul(argv[3], nullptr, 10);
  const size_t chunk = std::strtoul(argv[4], nullptr, 10);
  if (chunk == 0 || chunk > sizeof buffer) {
    std::fprintf(stderr, "%s: WRITE must be 1 to %zu\n", argv[0], sizeof buffer);
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  if (in < 0) return std::perror(argv[1]), 1;
  for (;;) {
    const ssize_t r = read(in, buffer, 32768);
    if (r < 0) return std::perror(argv[1]), 1;
    if (r == 0) break;
  }
  close(in);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return std::perror(argv[2]), 1;
  for (size_t done = 0; done < size; done += chunk) {
    const size_t n = size - done < chunk ? size - done : chunk;
    if (!writeAll(out, buffer, n)) return std::perror(argv[2]), 1;
  }
  return close(out) == 0 ? 0 : 1;
}
