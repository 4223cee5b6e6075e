// Printer targets that are label sheets: "sheet:TEMPLATE[,fit]:DESTINATION", the
// destination "cups:QUEUE", "cups:" or the path of a PDF file. The run's ESC/P bytes are
// kept; at its end each copy is drawn at the next free position of the template's sheets,
// and the document goes out as one job (a PDF job through CUPS, or the file made anew).
// The drawing belongs to the program: it is handed in through SetSheetMaker.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"

namespace host {

bool IsSheetTarget(std::string_view target);

struct SheetTargetParts {
  std::string templateName;
  std::string destination;
  bool fit = false;
};
// False with the reason when the target is not written as above.
bool ParseSheetTarget(std::string_view target, SheetTargetParts& parts, std::string& error);

// One run to draw.
struct SheetJob {
  std::string templateName;
  std::string offset;  // LPTn_OFFSET as written ("1.5mm,-0.5mm"), or empty
  bool fit = false;
  int start = 1;
  std::string_view bytes;
  std::vector<std::size_t> copyStarts;
};

class SheetMaker {
 public:
  virtual ~SheetMaker() = default;
  // The positions of one sheet of the template, with the offset read; 0 and the reason
  // when the template is not known or refused, or the offset is no offset.
  virtual int Positions(const std::string& templateName, const std::string& offset, std::string& error) = 0;
  // The job's document (a PDF) and the first free position after it; false with the reason.
  virtual bool Make(const SheetJob& job, std::string& document, int& nextPosition, std::string& error) = 0;
};
void SetSheetMaker(SheetMaker* maker);

// The port's sheet settings: its target (parsed), its offset, and the positions of a sheet;
// false with a message naming the port when the port is a sheet target that cannot work.
struct SheetPort {
  SheetTargetParts parts;
  std::string offset;
  int positions = 0;
};
bool ReadSheetPort(int port, const std::string& target, SheetPort& sheet, std::string& error);

std::unique_ptr<pc::PrinterDevice> MakeSheetTarget(int port, std::string_view target);

// A finished document (the alignment page) sent to a sheet port's destination as one job:
// 0, or the run-time error code with the reason kept for the end (AddExitMessage).
int SendSheetDocument(int port, const std::string& destination, std::string_view document);

}  // namespace host
