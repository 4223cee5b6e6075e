#include "preview/pages.h"

#include <algorithm>

namespace preview {

// The copy of the last label ends where the next begins: more lines than its stock put
// every label after it out of step.
void PageAssembler::EndCopy(int nextLine) {
  if (!anyLabel_) return;
  current_.printedLines = nextLine - current_.firstLine;
  if (current_.printedLines > current_.lines) findings_.LongCopy(current_);
}

void PageAssembler::AddLabel(int number, int firstLine, int lines) {
  EndCopy(firstLine);
  current_ = LabelOutline{number, firstLine, lines, 0};
  anyLabel_ = true;
  ++labelsAdded_;
  int stock = stockLines_;
  if (open_.hasLabels && (stock + lines - open_.first) * kLinePoints > kPageLimit) {
    closed_.push_back(open_);
    open_ = Span{stock, stock, false};
  }
  open_.last = stock + lines;
  open_.hasLabels = true;
  stockLines_ += lines;
  labels_.push_back(PlacedLabel{current_, stock});
  Flush();
}

void PageAssembler::TakeLine(Line&& line) {
  LabelLine where = anyLabel_ ? LabelLine{current_.number, line.number - current_.firstLine + 1}
                              : LabelLine{0, line.number + 1};
  for (const Mark& mark : line.marks) findings_.UnknownCode(mark, where);
  if (RunsPast(line.end, width_)) findings_.PastTheEdge(where, line.end);
  linesTaken_ = line.number + 1;
  if (!line.runs.empty() || !line.marks.empty()) lines_.push_back(std::move(line));
  Flush();
}

void PageAssembler::Finish(int lines) {
  EndCopy(lines);
  linesTaken_ = std::max(linesTaken_, lines);
  // Print past the last label's stock goes on pages of its own length.
  while (open_.last < linesTaken_) {
    if (open_.last - open_.first >= kPageLines) {
      closed_.push_back(open_);
      open_ = Span{open_.last, open_.last, false};
    }
    open_.last = std::min(linesTaken_, open_.first + kPageLines);
  }
  closed_.push_back(open_);
  open_ = Span{open_.last, open_.last, false};
  linesTaken_ = std::max(linesTaken_, closed_.back().last);
  Flush();
}

void PageAssembler::Flush() {
  while (!closed_.empty() && closed_.front().last <= linesTaken_) {
    HandOn(closed_.front());
    closed_.pop_front();
  }
}

// Makes a page of the span and the labels that start within it, and hands it on.
void PageAssembler::HandOn(const Span& span) {
  Page page;
  page.number = ++pageNumber_;
  page.first = span.first;
  page.last = span.last;
  while (!labels_.empty() && labels_.front().stockLine < span.last) {
    page.labels.push_back(labels_.front());
    labels_.pop_front();
  }
  while (!lines_.empty() && lines_.front().number < span.last) {
    page.lines.push_back(std::move(lines_.front()));
    lines_.pop_front();
  }
  pages_.TakePage(std::move(page));
}

}  // namespace preview
