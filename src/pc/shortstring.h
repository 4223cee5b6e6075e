// The run-time's short string: a length and at most N bytes of the PC character set.
// Assigning or appending past the capacity cuts the text, so fixed-size fields keep their
// truncation rules by construction and nothing is ever allocated.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/fastscan.h"

namespace pc {

template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= 255, "a short string holds at most 255 characters");

 public:
  static constexpr std::size_t capacity = N;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  constexpr ShortString() = default;
  ShortString(const char* text) { assign(text, std::strlen(text)); }  // NOLINT: implicit on purpose
  ShortString(std::string_view text) { assign(text.data(), text.size()); }  // NOLINT
  template <std::size_t M>
  ShortString(const ShortString<M>& other) {  // NOLINT: cuts like a Pascal assignment
    assign(other.data(), other.size());
  }
  ShortString(const std::uint8_t* bytes, std::size_t count) { assign(bytes, count); }

  template <std::size_t M>
  ShortString& operator=(const ShortString<M>& other) {
    assign(other.data(), other.size());
    return *this;
  }
  ShortString& operator=(const char* text) {
    assign(text, std::strlen(text));
    return *this;
  }
  ShortString& operator=(std::string_view text) {
    assign(text.data(), text.size());
    return *this;
  }

  void assign(const void* bytes, std::size_t count) {
    // A move: the source may overlap this string.
    length_ = static_cast<std::uint8_t>(std::min(count, N));
    fastscan::MoveBytes(chars_.data(), bytes, length_);
  }

  std::size_t size() const {
    if (length_ > N) __builtin_unreachable();  // so that a copy of the string is known to fit
    return length_;
  }
  std::size_t length() const { return size(); }
  bool empty() const { return length_ == 0; }
  bool full() const { return length_ == N; }
  const std::uint8_t* data() const { return chars_.data(); }
  std::uint8_t* data() { return chars_.data(); }
  std::uint8_t operator[](std::size_t i) const { return chars_[i]; }  // 0-based
  std::uint8_t& operator[](std::size_t i) { return chars_[i]; }
  std::uint8_t back() const { return chars_[length_ - 1]; }
  const std::uint8_t* begin() const { return chars_.data(); }
  const std::uint8_t* end() const { return chars_.data() + length_; }

  void clear() { length_ = 0; }
  void push_back(std::uint8_t c) {
    if (length_ < N) chars_[length_++] = c;
  }
  void pop_back() {
    if (length_ > 0) --length_;
  }
  // Keeps the first `count` characters (a longer count changes nothing).
  void truncate(std::size_t count) {
    if (count < length_) length_ = static_cast<std::uint8_t>(count);
  }
  void append(const void* bytes, std::size_t count) {
    std::size_t room = N - length_;
    std::size_t n = std::min(count, room);
    fastscan::MoveBytes(chars_.data() + length_, bytes, n);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }
  void append(std::size_t count, std::uint8_t c) {
    while (count-- > 0 && length_ < N) chars_[length_++] = c;
  }
  template <std::size_t M>
  ShortString& operator+=(const ShortString<M>& other) {
    append(other.data(), other.size());
    return *this;
  }
  ShortString& operator+=(const char* text) {
    append(text, std::strlen(text));
    return *this;
  }
  ShortString& operator+=(std::string_view text) {
    append(text.data(), text.size());
    return *this;
  }
  ShortString& operator+=(std::uint8_t c) {
    push_back(c);
    return *this;
  }
  ShortString& operator+=(char c) {
    push_back(static_cast<std::uint8_t>(c));
    return *this;
  }

  // Removes `count` characters from position `pos` (0-based), like Pascal's Delete.
  void erase(std::size_t pos, std::size_t count) {
    if (pos >= length_) return;
    count = std::min(count, length_ - pos);
    std::memmove(chars_.data() + pos, chars_.data() + pos + count, length_ - pos - count);
    length_ = static_cast<std::uint8_t>(length_ - count);
  }

  ShortString substr(std::size_t pos, std::size_t count = npos) const {
    if (pos >= length_) return ShortString();
    return ShortString(chars_.data() + pos, std::min(count, length_ - pos));
  }

  // 0-based index of the first occurrence, or npos. An empty needle is found at 0.
  std::size_t find(std::string_view needle, std::size_t from = 0) const {
    return view().find(needle, from);
  }
  std::size_t find(std::uint8_t c, std::size_t from = 0) const {
    return view().find(static_cast<char>(c), from);
  }

  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(chars_.data()), length_);
  }
  std::string str() const { return std::string(view()); }

  template <std::size_t M>
  bool operator==(const ShortString<M>& other) const {
    return view() == other.view();
  }
  bool operator==(std::string_view other) const { return view() == other; }
  bool operator==(const char* other) const { return view() == std::string_view(other); }

 private:
  std::uint8_t length_ = 0;
  std::array<std::uint8_t, N> chars_{};
};

using String = ShortString<255>;

// Concatenation as Pascal does it: the result is a full short string, cut at 255.
template <std::size_t A, std::size_t B>
String operator+(const ShortString<A>& a, const ShortString<B>& b) {
  String r(a);
  r += b;
  return r;
}
template <std::size_t A>
String operator+(const ShortString<A>& a, std::string_view b) {
  String r(a);
  r += b;
  return r;
}
template <std::size_t A>
String operator+(std::string_view a, const ShortString<A>& b) {
  String r(a);
  r += b;
  return r;
}

}  // namespace pc
