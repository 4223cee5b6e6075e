// The records of the open mailing list, one at a time, as libcsv parses them (RFC 4180:
// quoted fields with separators, doubled quotes and line breaks inside, CR LF or LF line
// ends). The text comes from csvencoding.h; fields keep every blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace labelfile {

struct CsvRecord {
  std::string bytes;              // the fields' bytes, one after another
  std::vector<std::size_t> ends;  // where each field ends in `bytes`
  std::uint32_t line = 0;         // the line of the file on which the record begins

  std::size_t size() const { return ends.size(); }
  std::string_view Field(std::size_t i) const {
    std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
};

// What stopped the reading of a malformed file.
struct CsvFault {
  std::uint32_t line = 0;
  const char* what = "";
};

// Begins parsing the open mailing list, whose text has been started. `separator` 0: the
// one of comma, semicolon and tab that the first line holds most of (outside quotes); with
// none of them, `fallback`.
void StartCsvRecords(char separator, char fallback);
// Reads the next record; false at the end of the file, or (with `fault` set) at a fault.
bool ReadCsvRecord(CsvRecord& record, CsvFault& fault);
// Passes over the next record as ReadCsvRecord reads it, faults and all, keeping only whether
// one of its fields has text (`scratch` may hold the record or not).
bool PassCsvRecord(CsvRecord& scratch, bool& text, CsvFault& fault);
// True when no record can follow: nothing but line ends is left.
bool CsvRecordsAtEnd();
void StopCsvRecords();

}  // namespace labelfile
