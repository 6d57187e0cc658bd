// The CRC-32 that BPS patches record: polynomial EDB88320h (reflected),
// initial and final value FFFFFFFFh; "123456789" gives CBF43926h.  The
// portable code here serves every host (the DOS, the browser's wasm32); a
// host whose CPU has a faster way hands its kernel in with crc32UseKernel
// (on x86-64 the carry-less-multiply kernel of src/kernels, given by
// chooseCrc32Kernel).
#ifndef MIRZEL_PATCH_CRC32_H
#define MIRZEL_PATCH_CRC32_H

#include <stdint.h>

// crc: the CRC32 of the bytes before these (0 for none).  Returns the CRC32
// of those bytes followed by these, so that crc32Of(crc32Of(0, a), b) is the
// CRC32 of a then b.
typedef uint32_t (*Crc32Kernel)(uint32_t crc, const uint8_t* data, uint32_t size);

// Eight bytes a step (slicing by eight), any CPU, any byte order.
uint32_t crc32Portable(uint32_t crc, const uint8_t* data, uint32_t size);

// Through the kernel in use: the portable one unless a host handed another.
uint32_t crc32Of(uint32_t crc, const uint8_t* data, uint32_t size);

// The CRC32s that follow use this kernel; nullptr: the portable one again.
void crc32UseKernel(Crc32Kernel kernel);

// The portable loop over the raw register (no inversion before or after).
uint32_t crc32PortableRegister(uint32_t reg, const uint8_t* data, uint32_t size);

// Defined by the kernels room (src/kernels) of the hosts that choose their
// kernels at run time: the kernel of the chosen instruction set, nullptr
// where the portable one serves.
Crc32Kernel chooseCrc32Kernel();

#endif
