#include "app/navigate.h"

#include <charconv>
#include <string>

#include "app/startlabel.h"
#include "app/view.h"
#include "dialogs/commandbar.h"
#include "labelfile/labelindex.h"
#include "labelfile/reader.h"
#include "pc/state.h"
#include "screen/areas.h"
#include "screen/console.h"
#include "screen/markup.h"

namespace app {

namespace {

// The last text searched for: an empty entry and F3 search for it again.
pc::String lastSearch;
bool noticeShown = false;
pc::InitialState navigateState(lastSearch, noticeShown);

// Reads label `number` (1 the first) as stepping there from the top would, and shows it.
void ShowLabel(std::uint64_t number) {
  labelfile::SeekAfterLabel(number - 1);
  labelfile::ReadNextLabel();
}

// The command row says why nothing moved, with the error beep, until the next key.
void Notice(const pc::String& text) {
  screen::ErrorBeep();
  screen::ClearArea(5);
  screen::WriteGlyphs(text.view());
  noticeShown = true;
}

// Asks on the command row; false when the entry was given up with Esc.
bool Ask(const char* prompt, pc::String& entry) {
  screen::ClearArea(5);
  screen::Write(prompt);
  if (screen::ReadLineOrEsc(entry)) return true;
  dialogs::ShowCommandBar();
  return false;
}

// A label number as typed: digits only, blanks around them allowed, at least 1.
bool ParseLabelNumber(const pc::String& entry, std::uint64_t& number) {
  std::string_view text = entry.view();
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number != 0;
}

// Reads on label by label, shown nowhere, until one holds the text or `last` labels are read;
// true when the label in hand holds it.
bool ReadOnToText(const pc::String& text, std::uint64_t last) {
  const TextSought wanted(text);
  while (labelfile::LabelsRead() < last && !labelfile::AtEndOfLabelFile()) {
    if (labelfile::LookThroughNextLabel(wanted) == labelfile::LookOutcome::Found) return true;
  }
  return false;
}

// Searches from the label after the one shown to the end of the file, then from the top up
// to the label shown; the number of the label found, or 0.
std::uint64_t SearchFrom(std::uint64_t shown, const pc::String& text) {
  labelfile::SetLabelReadHook(nullptr);
  std::uint64_t found = 0;
  labelfile::SeekAfterLabel(shown);
  if (ReadOnToText(text, UINT64_MAX)) {
    found = labelfile::LabelsRead();
  } else {
    labelfile::SeekAfterLabel(0);
    if (ReadOnToText(text, shown)) found = labelfile::LabelsRead();
  }
  ShowEachLabelRead();
  return found;
}

// Shows the first label after the one shown (round from the top) that holds `text`; where
// none does, the reader goes back to where it was and the notice says so.
void Search(const pc::String& text) {
  std::uint64_t shown = labelfile::LabelsRead();
  labelfile::ReaderState before = labelfile::SaveReader();
  std::uint64_t found = text.empty() ? 0 : SearchFrom(shown, text);
  if (found != 0) {
    ShowLabel(found);
    return;
  }
  labelfile::RestoreReader(before);
  pc::String notice = "Not found: ";
  notice.append(text.data(), text.size());
  Notice(notice);
}

}  // namespace

void StepBack() {
  std::uint64_t shown = labelfile::LabelsRead();
  if (shown <= 1) {
    screen::ErrorBeep();
    return;
  }
  ShowLabel(shown - 1);
}

void GoToLastLabel() {
  std::uint64_t last = labelfile::CountAllLabels();
  if (last == 0) {
    screen::ErrorBeep();
    return;
  }
  ShowLabel(last);
}

void GoToLabel() {
  pc::String entry;
  if (!Ask("Go to label: ", entry)) return;
  std::uint64_t number = 0;
  if (!ParseLabelNumber(entry, number)) {
    entry += " - ILLEGAL ENTRY";
    Notice(entry);
    return;
  }
  labelfile::ReaderState before = labelfile::SaveReader();
  if (!labelfile::SeekAfterLabel(number - 1) || !labelfile::PassNextLabel()) {
    std::uint64_t last = labelfile::LabelsRead();
    labelfile::RestoreReader(before);
    pc::String notice = "Last label: ";
    notice += std::to_string(last);
    Notice(notice);
    return;
  }
  ShowLabel(number);
}

void FindText() {
  pc::String entry;
  if (!Ask("Find: ", entry)) return;
  if (!entry.empty()) lastSearch = entry;
  Search(lastSearch);
}

void FindNextMatch() { Search(lastSearch); }

bool NoticeShown() { return noticeShown; }

void ClearNotice() {
  noticeShown = false;
  dialogs::ShowCommandBar();
}

}  // namespace app
