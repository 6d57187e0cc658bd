// The whole files that the commands beside the conversion read, through the
// program's own file services, so that a name is found as option F finds it.
#include "commands/command_host.h"
#include "platform/platform.h"
#include "platform/shared/host_adapter.h"
#include "platform/shared/shared_host.h"
#include "platform/shared/text.h"

namespace {

// Room for any name the command line holds.
const size_t kLongestName = 4096;

}  // namespace

bool command_host::readFile(const char* name, size_t most, FileRead& file, uint16_t& error) {
  char dosName[kLongestName];
  shared_host::dosNameOf(name, dosName, sizeof dosName);
  file.bytes = nullptr;
  file.length = 0;
  uint16_t handle, ignored;
  if (!dosOpenRead(dosName, handle, error)) return false;
  uint32_t end, start;
  bool ready = host::identityOf(name, handle, file.identity);
  if (!ready) error = kAccessDenied;
  ready = ready && dosGetFileTime(handle, file.date, file.time, error) &&
          dosSeek(handle, kSeekFromEnd, 0, end, error) && dosSeek(handle, kSeekFromStart, 0, start, error);
  if (ready && end > most) {
    ready = false;
    error = kNotEnoughMemory;
  }
  if (ready) file.bytes = memory(end);
  if (ready && file.bytes == nullptr) {
    ready = false;
    error = kNotEnoughMemory;
  }
  // One byte more than the file had: a file grown meanwhile is no whole read.
  const bool whole = ready && shared_host::readToEnd(handle, file.bytes, static_cast<size_t>(end) + 1,
                                                     file.length, error);
  dosClose(handle, ignored);
  if (ready && !whole) releaseFile(file);
  return whole;
}
