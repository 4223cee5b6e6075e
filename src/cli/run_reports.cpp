/*
 * Words the ends of a run from its BatchResult, for the commands that share them. The two Report
 * functions build a message and pass it to Fail, which writes it on stderr and hands back the code
 * it was given, so a caller can report and return in one statement. Printed only builds text and
 * leaves the writing to its caller.
 */
#include "cli/run_reports.h"

#include <cstdio>

#include "pc/exitcodes.h"

namespace cli {

std::string Counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return code;
}

int ReportNoSuchLabel(const Options& options, const app::BatchResult& result) {
  const std::string& file = options.files[0];
  if (result.progress.labelsInFile == 0) return Fail(pc::exitcode::kNoSuchLabel, "stikr: " + file + " holds no label");
  return Fail(pc::exitcode::kNoSuchLabel, "stikr: " + file + " has " + Counted(result.progress.labelsInFile, "label", "labels") +
                                "; there is no label " + std::to_string(options.labels.HighestNamed()));
}

int ReportChangedFile(const Options& options, const app::BatchResult& result, const std::string& target) {
  const app::BatchProgress& p = result.progress;
  // An empty target marks a drawing, for which counts of printed labels would mean nothing.
  std::string what = target.empty() ? std::string("nothing was drawn")
                                    : "printed " + Counted(p.labelsDone, "label", "labels") + " of " +
                                          std::to_string(p.labelsChosen) + ", " +
                                          Counted(p.copiesDone, "copy", "copies") + ", " + target;
  return Fail(pc::exitcode::kLabelFileChanged, "stikr: " + options.files[0] + " changed while it was read (" +
                                                   Counted(p.labelsInFile, "label was", "labels were") +
                                                   " counted): " + what);
}

std::string Printed(const app::BatchResult& result, const std::string& target) {
  const app::BatchProgress& p = result.progress;
  std::string text = "printed " + Counted(p.labelsDone, "label", "labels") + ", " +
                     Counted(p.copiesDone, "copy", "copies") + ", " + target;
  if (result.outcome != app::BatchOutcome::Stopped) return text;
  // When label 7 stopped after 2 copies this adds "(label 7 got 2 of its copies)"; zero means no
  // label was left partly printed.
  if (p.copiesOfLabel > 0) {
    text += " (label " + std::to_string(p.label) + " got " + std::to_string(p.copiesOfLabel) + " of its copies)";
  }
  // Zero stands for no next label, so the text ends without one.
  if (result.nextLabel == 0) return text;
  return text + "; the next label is " + std::to_string(result.nextLabel);
}

}  // namespace cli
