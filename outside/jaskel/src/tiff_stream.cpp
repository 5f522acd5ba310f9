#include "tiff_stream.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace jaskel {

namespace {

constexpr toff_t kBadOffset = static_cast<toff_t>(-1);

// A memory page never grows past what a 31-bit file offset can address; it
// is copied out through the same 32-bit callbacks in the end.
constexpr std::size_t kMaxMemoryBytes = static_cast<std::size_t>(std::numeric_limits<LONG>::max());

// ---- The client procs: dispatch to the stream, and keep exceptions inside.

TiffStream& StreamOf(thandle_t handle) { return *static_cast<TiffStream*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  try {
    return StreamOf(handle).ReadBytes(buffer, size);
  } catch (...) {
    StreamOf(handle).Fail(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  try {
    return StreamOf(handle).WriteBytes(buffer, size);
  } catch (...) {
    StreamOf(handle).Fail(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  try {
    return StreamOf(handle).SeekTo(offset, whence);
  } catch (...) {
    StreamOf(handle).Fail(ERROR_NOT_ENOUGH_MEMORY);
    return kBadOffset;
  }
}

toff_t SizeProc(thandle_t handle) {
  try {
    return StreamOf(handle).SizeBytes();
  } catch (...) {
    StreamOf(handle).Fail(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

// The caller owns the file: closing the TIFF leaves it open.
int CloseProc(thandle_t) { return 0; }

// Files are never mapped; libtiff then reads through ReadProc.
int MapProc(thandle_t, void** base, toff_t* size) {
  *base = nullptr;
  *size = 0;
  return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages have no reader here; the stream's fault is what the
// caller learns. Answering 1 keeps them from the process-wide handler too.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

std::int64_t ResolveSeekTarget(std::int64_t offset, int whence, std::int64_t current, std::int64_t end) {
  switch (whence) {
    case SEEK_SET:
      return offset;
    case SEEK_CUR:
      return current + offset;
    case SEEK_END:
      return end + offset;
    default:
      return -1;
  }
}

}  // namespace

// NB: libtiff reads (or, for an empty file, writes) the TIFF header at the
// stream's current position; the users of OpenTiff place it at offset 0.
TiffHandle OpenTiff(TiffStream& stream, const char* mode) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) throw std::bad_alloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), QuietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), QuietHandler, nullptr);
  return TiffHandle(TIFFClientOpenExt("Jaskel", mode, &stream, ReadProc, WriteProc, SeekProc, CloseProc,
                                      SizeProc, MapProc, UnmapProc, options.get()));
}

// ---- The caller's file.

tmsize_t CallerTiffStream::ReadBytes(void* buffer, tmsize_t size) {
  if (fault() != ERROR_SUCCESS || size < 0) return -1;
  const auto got = file_.Read({static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(size)});
  if (!got) {
    Fail(ERROR_READ_FAULT);
    return -1;
  }
  return static_cast<tmsize_t>(*got);
}

tmsize_t CallerTiffStream::WriteBytes(const void* buffer, tmsize_t size) {
  if (fault() != ERROR_SUCCESS || size < 0) return -1;
  if (!file_.WriteAll({static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(size)})) {
    Fail(ERROR_WRITE_FAULT);
    return -1;
  }
  return size;
}

toff_t CallerTiffStream::SeekTo(toff_t offset, int whence) {
  if (fault() != ERROR_SUCCESS) return kBadOffset;
  static constexpr struct {
    int whence;
    DWORD method;
  } kMethods[] = {{SEEK_SET, kSeekFromBegin}, {SEEK_CUR, kSeekFromCurrent}, {SEEK_END, kSeekFromEnd}};
  for (const auto& entry : kMethods) {
    if (entry.whence != whence) continue;
    // libtiff passes a relative distance as a two's complement toff_t.
    const auto distance = static_cast<std::int64_t>(offset);
    if (whence == SEEK_SET && distance < 0) break;
    const auto position = file_.Seek(distance, entry.method);
    if (!position) break;
    return *position;
  }
  Fail(ERROR_WRITE_FAULT);
  return kBadOffset;
}

toff_t CallerTiffStream::SizeBytes() {
  if (fault() != ERROR_SUCCESS) return 0;
  const auto size = file_.Size();
  if (!size) {
    Fail(ERROR_WRITE_FAULT);
    return 0;
  }
  return *size;
}

// ---- Memory.

tmsize_t MemoryTiffStream::ReadBytes(void* buffer, tmsize_t size) {
  if (fault() != ERROR_SUCCESS || size < 0) return -1;
  const std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  const std::size_t count = std::min(available, static_cast<std::size_t>(size));
  if (count != 0) std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t MemoryTiffStream::WriteBytes(const void* buffer, tmsize_t size) {
  if (fault() != ERROR_SUCCESS || size < 0) return -1;
  const auto count = static_cast<std::size_t>(size);
  if (count > kMaxMemoryBytes - position_) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  // A write past the end leaves zeros in the gap, as a file does.
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  if (count != 0) std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  return size;
}

toff_t MemoryTiffStream::SeekTo(toff_t offset, int whence) {
  if (fault() != ERROR_SUCCESS) return kBadOffset;
  const std::int64_t target =
      ResolveSeekTarget(static_cast<std::int64_t>(offset), whence, static_cast<std::int64_t>(position_),
                        static_cast<std::int64_t>(bytes_.size()));
  if (target < 0) {
    Fail(ERROR_INTERNAL_ERROR);
    return kBadOffset;
  }
  if (static_cast<std::uint64_t>(target) > kMaxMemoryBytes) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return kBadOffset;
  }
  position_ = static_cast<std::size_t>(target);
  return position_;
}

toff_t MemoryTiffStream::SizeBytes() { return bytes_.size(); }

}  // namespace jaskel
