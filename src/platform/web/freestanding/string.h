// The few routines of <string.h> that the shared host code calls, for the
// web host, which has no C library (freestanding/string.cpp holds them).
#ifndef MIRZEL_PLATFORM_WEB_FREESTANDING_STRING_H
#define MIRZEL_PLATFORM_WEB_FREESTANDING_STRING_H

#include <stddef.h>

extern "C" {
void* memcpy(void* destination, const void* source, size_t count);
void* memmove(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* a, const void* b, size_t count);
const void* memchr(const void* bytes, int value, size_t count);
size_t strlen(const char* text);
int strcmp(const char* a, const char* b);
const char* strstr(const char* text, const char* part);
}

#endif
