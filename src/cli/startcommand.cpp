/*
 * Looks for the start label under a headless host, before there is a screen. The label file is
 * opened first, then sought by number or by text; a miss returns an exit code with a message on
 * standard error, a hit hands the drive to the caller.
 */
#include "cli/startcommand.h"

#include <cstdio>
#include <string>

#include "app/startlabel.h"
#include "cli/printcommand.h"
#include "cli/session.h"
#include "pc/cp437.h"

namespace cli {

int SeekLabelOfOptions(const Options& options, std::unique_ptr<pc::DosDrive>& drive) {
  host::HeadlessHost& host = StartHeadless();
  OpenNamedLabelFile(options.files[0], options.mailing);
  app::StartLabel target;
  target.number = options.startLabel;
  // The text of the command line in the label file's code page.
  if (options.hasFind) target.text = pc::String(pc::CodePageFromHostText(options.findText));
  std::uint32_t labels = 0;
  bool found = app::SeekStartLabel(target, labels);
  const std::string& file = options.files[0];
  if (!found && options.hasFind) {
    std::fprintf(stderr, "stikr: no label of %s contains \"%s\"\n", file.c_str(), options.findText.c_str());
    return pc::exitcode::kTextNotFound;
  }
  if (!found) {
    std::fprintf(stderr, "stikr: %s has %u label%s; there is no label %u\n", file.c_str(), labels,
                 labels == 1 ? "" : "s", options.startLabel);
    return pc::exitcode::kNoSuchLabel;
  }
  // Taken before the headless run ends, so that the caller gets the drive with the label file
  // still open.
  drive = host.TakeDrive();
  EndHeadless();
  return 0;
}

}  // namespace cli
