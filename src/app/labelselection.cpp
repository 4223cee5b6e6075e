/*
 * Turns a comma-separated list of label numbers and ranges into sorted, separate ranges and
 * answers questions about them. Parse cuts the text at commas, has ParseItem read each piece, and
 * joins the results; the selection is changed only once the whole list has proved good. The
 * queries depend on that order, and CountOf and LastOf clip the ranges to the number of labels in
 * the file.
 */
#include "app/labelselection.h"

#include <algorithm>

namespace app {

namespace {

constexpr std::uint32_t kToTheEnd = UINT32_MAX;

// A label number: decimal digits, 1 up to one below the "to the end" mark.
bool ParseNumber(std::string_view text, std::uint32_t& number, std::string& error) {
  if (text.empty()) {
    error = "a number is missing";
    return false;
  }
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      error = std::string("'") + c + "' is not a digit";
      return false;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so value is below 2^32 before the next multiplication and cannot
    // overflow 64 bits, however long the text.
    if (value >= kToTheEnd) {
      error = std::string(text) + " is too large";
      return false;
    }
  }
  if (value == 0) {
    error = "labels are numbered from 1";
    return false;
  }
  number = static_cast<std::uint32_t>(value);
  return true;
}

// One item: N, N-M, N- or -M.
bool ParseItem(std::string_view item, LabelRange& range, std::uint32_t& highest, std::string& error) {
  std::size_t dash = item.find('-');
  if (dash == std::string_view::npos) {
    if (!ParseNumber(item, range.first, error)) return false;
    range.last = range.first;
    highest = std::max(highest, range.first);
    return true;
  }
  std::string_view from = item.substr(0, dash);
  std::string_view to = item.substr(dash + 1);
  if (from.empty() && to.empty()) {
    error = "a range needs a number on at least one side of '-'";
    return false;
  }
  // The defaults stand in for an omitted side: "-4" gives 1 to 4, "12-" gives 12 to the mark.
  range = LabelRange{};
  if (!from.empty() && !ParseNumber(from, range.first, error)) return false;
  if (!to.empty() && !ParseNumber(to, range.last, error)) return false;
  if (range.first > range.last) {
    error = std::string(item) + " runs backwards";
    return false;
  }
  highest = std::max(highest, range.last == kToTheEnd ? range.first : range.last);
  return true;
}

// Sorted, with overlapping and touching ranges joined, so each label is printed once.
std::vector<LabelRange> Joined(std::vector<LabelRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const LabelRange& a, const LabelRange& b) { return a.first < b.first; });
  std::vector<LabelRange> joined;
  for (const LabelRange& r : ranges) {
    // The mark is tested first because adding 1 to it would wrap to 0. The 1 joins touching
    // ranges: 1-3 and 4-6 become 1-6.
    if (!joined.empty() && (joined.back().last == kToTheEnd || r.first <= joined.back().last + 1)) {
      joined.back().last = std::max(joined.back().last, r.last);
    } else {
      joined.push_back(r);
    }
  }
  return joined;
}

}  // namespace

bool LabelSelection::Parse(std::string_view text, LabelSelection& selection, std::string& error) {
  std::vector<LabelRange> ranges;
  std::uint32_t highest = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    LabelRange range;
    std::string why;
    if (!ParseItem(item, range, highest, why)) {
      error = "bad label list '" + std::string(text) + "'" + (item.empty() ? ": an item is empty" : ": " + why);
      return false;
    }
    ranges.push_back(range);
    if (comma == std::string_view::npos) break;
    // After a trailing comma start equals the text's length, which substr accepts; the empty item
    // is then refused.
    start = comma + 1;
  }
  selection.ranges_ = Joined(std::move(ranges));
  // Kept apart because joining can hide it: "12-,40" leaves one open range, yet names 40.
  selection.highestNamed_ = highest;
  return true;
}

bool LabelSelection::Contains(std::uint32_t number) const {
  // Only the range before the first one starting past number can hold it: with 3-9,12-14, 10 is
  // checked against 3-9 and fails.
  auto after = std::upper_bound(ranges_.begin(), ranges_.end(), number,
                                [](std::uint32_t n, const LabelRange& r) { return n < r.first; });
  return after != ranges_.begin() && number <= std::prev(after)->last;
}

std::uint32_t LabelSelection::CountOf(std::uint32_t total) const {
  std::uint32_t count = 0;
  for (const LabelRange& r : ranges_) {
    if (r.first > total) break;
    // For 3-9 in a file of 5 labels this adds 5 - 3 + 1 = 3.
    count += std::min(r.last, total) - r.first + 1;
  }
  return count;
}

std::uint32_t LabelSelection::LastOf(std::uint32_t total) const {
  std::uint32_t last = 0;
  for (const LabelRange& r : ranges_) {
    if (r.first > total) break;
    last = std::min(r.last, total);
  }
  return last;
}

}  // namespace app
