#pragma once
// The work every floor is made of: bytes read once, bytes written once and a file read once,
// each on a given number of threads.
#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// The threads the row splitter and the band decoder use for big work: the cores, at most 8.
unsigned WorkerThreads();
// The threads the smoothing (box-filter) stretch draws a big picture with: two halves when there
// are two cores.
unsigned BoxFilterThreads();

// Sums every byte of [p, p + nBytes) once, split in equal shares over nThreads threads.
std::uint64_t ReadEveryByte(const std::uint8_t* p, std::size_t nBytes, unsigned nThreads);

// Writes every byte of [p, p + nBytes) once, split in equal shares over nThreads threads.
void WriteEveryByte(std::uint8_t* p, std::size_t nBytes, unsigned nThreads, std::uint8_t value);

// Reads the whole file once through a reused buffer of nPieceBytes; the bytes read.
std::uint64_t ReadFileOnce(const std::string& path, std::size_t nPieceBytes);

} // namespace bench
