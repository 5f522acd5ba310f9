// Byte-exact records and bounded little-endian access to untrusted bytes.
//
// A record that crosses a module, a file, a pipe or the wire is a plain struct
// whose layout is pinned next to it:
//
//   struct PageHeaderExample { DWORD Length; WORD Width; WORD Height; };
//   NORVANE_RECORD_SIZE(PageHeaderExample, 8);
//   NORVANE_RECORD_OFFSET(PageHeaderExample, Width, 4);
//
// Bytes that come from outside are never cast to such a struct before their
// length is known; they are read field by field through ByteReader, whose
// every read is checked against the end of the buffer. A failed read leaves
// the reader failed, so a parser can read a whole header and test once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/types.h"

#define NORVANE_RECORD_SIZE(type, size) \
  static_assert(sizeof(type) == (size), #type " must be " #size " bytes")
#define NORVANE_RECORD_OFFSET(type, field, offset) \
  static_assert(offsetof(type, field) == (offset), #type "::" #field " must be at offset " #offset)

namespace platform {

static_assert(std::endian::native == std::endian::little,
              "records are stored little-endian and copied as they are");

// Reads little-endian values from a byte range without ever reading past its end.
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  ByteReader(const void* data, std::size_t size)
      : bytes_(static_cast<const std::uint8_t*>(data), size) {}

  // True while every read so far stayed inside the buffer.
  bool ok() const { return ok_; }
  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return ok_ ? bytes_.size() - offset_ : 0; }
  std::size_t size() const { return bytes_.size(); }

  // Moves to an absolute offset; an offset past the end fails the reader.
  bool Seek(std::size_t offset) {
    if (!ok_ || offset > bytes_.size()) return Fail();
    offset_ = offset;
    return true;
  }
  bool Skip(std::size_t count) {
    if (count > remaining()) return Fail();
    offset_ += count;
    return true;
  }

  std::uint8_t U8() { return ReadLittleEndian<std::uint8_t>(); }
  std::uint16_t U16() { return ReadLittleEndian<std::uint16_t>(); }
  std::uint32_t U32() { return ReadLittleEndian<std::uint32_t>(); }
  std::uint64_t U64() { return ReadLittleEndian<std::uint64_t>(); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

  // Copies `count` bytes out; on a short buffer nothing is copied and the reader fails.
  bool Bytes(void* out, std::size_t count) {
    if (count > remaining()) return Fail();
    if (count != 0) std::memcpy(out, bytes_.data() + offset_, count);
    offset_ += count;
    return true;
  }
  // A view of the next `count` bytes, empty (and failed) when they are not all there.
  std::span<const std::uint8_t> Span(std::size_t count) {
    if (count > remaining()) {
      Fail();
      return {};
    }
    auto view = bytes_.subspan(offset_, count);
    offset_ += count;
    return view;
  }

  // Reads a whole trivially copyable record of known layout, as stored.
  template <typename Record>
  bool ReadRecord(Record& out) {
    static_assert(std::is_trivially_copyable_v<Record>);
    return Bytes(&out, sizeof(Record));
  }

 private:
  template <typename T>
  T ReadLittleEndian() {
    T value{};
    if (sizeof(T) > remaining()) {
      Fail();
      return value;
    }
    std::memcpy(&value, bytes_.data() + offset_, sizeof(T));
    offset_ += sizeof(T);
    return value;
  }
  bool Fail() {
    ok_ = false;
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  bool ok_ = true;
};

// Appends little-endian values to a growing buffer, or writes them into a
// fixed one without passing its end (then ok() turns false and nothing more is written).
class ByteWriter {
 public:
  // Growing buffer owned by the writer.
  ByteWriter() = default;
  // Fixed buffer owned by the caller.
  ByteWriter(void* data, std::size_t size)
      : fixed_(static_cast<std::uint8_t*>(data)), capacity_(size) {}

  bool ok() const { return ok_; }
  std::size_t size() const { return fixed_ ? used_ : grown_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return grown_; }
  std::vector<std::uint8_t> Take() { return std::move(grown_); }

  bool U8(std::uint8_t v) { return PutLittleEndian(v); }
  bool U16(std::uint16_t v) { return PutLittleEndian(v); }
  bool U32(std::uint32_t v) { return PutLittleEndian(v); }
  bool U64(std::uint64_t v) { return PutLittleEndian(v); }
  bool I16(std::int16_t v) { return PutLittleEndian(static_cast<std::uint16_t>(v)); }
  bool I32(std::int32_t v) { return PutLittleEndian(static_cast<std::uint32_t>(v)); }
  bool Bytes(const void* data, std::size_t count) {
    if (!ok_) return false;
    if (fixed_) {
      if (count > capacity_ - used_) {
        ok_ = false;
        return false;
      }
      if (count != 0) std::memcpy(fixed_ + used_, data, count);
      used_ += count;
      return true;
    }
    auto* p = static_cast<const std::uint8_t*>(data);
    grown_.insert(grown_.end(), p, p + count);
    return true;
  }
  bool Zeros(std::size_t count) {
    static constexpr std::uint8_t kZeros[64] = {};
    while (count > 0) {
      std::size_t n = count < sizeof(kZeros) ? count : sizeof(kZeros);
      if (!Bytes(kZeros, n)) return false;
      count -= n;
    }
    return true;
  }
  template <typename Record>
  bool WriteRecord(const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    return Bytes(&record, sizeof(Record));
  }

 private:
  template <typename T>
  bool PutLittleEndian(T v) {
    return Bytes(&v, sizeof(T));
  }

  std::uint8_t* fixed_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::vector<std::uint8_t> grown_;
  bool ok_ = true;
};

}  // namespace platform
