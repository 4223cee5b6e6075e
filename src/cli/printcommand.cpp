#include "cli/printcommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/progress.h"
#include "labelfile/reader.h"
#include "cli/session.h"
#include "cli/sheets.h"
#include "host/os/exit_messages.h"

namespace cli {

namespace {

constexpr char kStandardOutput[] = "/dev/stdout";

// Stops the run at the first signal and keeps the progress bar going.
class RunWatcher final : public app::BatchObserver {
 public:
  RunWatcher(host::HeadlessHost& host, const Options& options) : host_(host), options_(options), bar_(!options.quiet) {}

  void Starting(const app::BatchProgress&) override {
    bar_.Start();
    // The output file is written anew; only now, when something is going to be printed.
    if (!options_.output.empty() && options_.output != "-") {
      struct stat st {};
      if (stat(options_.output.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        [[maybe_unused]] int ignored = truncate(options_.output.c_str(), 0);
      }
    }
  }

  bool Continue(const app::BatchProgress& p) override {
    if (host_.StopSignal() != 0) return false;
    bar_.Update(ProgressFigures{p.labelsDone, p.labelsChosen, p.copiesDone, p.copiesChosen});
    return true;
  }

  void Clear() { bar_.Clear(); }

 private:
  host::HeadlessHost& host_;
  const Options& options_;
  ProgressBar bar_;
};

std::string Counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string TargetName(const Options& options) {
  if (options.output.empty()) return "on LPT" + std::to_string(options.port);
  if (options.output == "-") return "to standard output";
  return "to " + options.output;
}

const char* SignalName(int signo) {
  switch (signo) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

// The output would overwrite the label file while it is read.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return code;
}

int NotReady(const Options& options) {
  if (options.output.empty()) return Fail(pc::exitcode::kPrinterNotReady, "Printer LPT" + std::to_string(options.port) + " not ready");
  return Fail(pc::exitcode::kPrinterNotReady, "stikr: cannot write to " + options.output);
}

}  // namespace

int ReportNoSuchLabel(const Options& options, const app::BatchResult& result) {
  const std::string& file = options.files[0];
  if (result.progress.labelsInFile == 0) return Fail(pc::exitcode::kNoSuchLabel, "stikr: " + file + " holds no label");
  return Fail(pc::exitcode::kNoSuchLabel, "stikr: " + file + " has " + Counted(result.progress.labelsInFile, "label", "labels") +
                                "; there is no label " + std::to_string(options.labels.HighestNamed()));
}

int ReportChangedFile(const Options& options, const app::BatchResult& result, const std::string& target) {
  const app::BatchProgress& p = result.progress;
  std::string what = target.empty() ? std::string("nothing was drawn")
                                    : "printed " + Counted(p.labelsDone, "label", "labels") + " of " +
                                          std::to_string(p.labelsChosen) + ", " +
                                          Counted(p.copiesDone, "copy", "copies") + ", " + target;
  return Fail(pc::exitcode::kLabelFileChanged, "stikr: " + options.files[0] + " changed while it was read (" +
                                                   Counted(p.labelsInFile, "label was", "labels were") +
                                                   " counted): " + what);
}

std::string Summary(const app::BatchResult& result, const std::string& target, int stopSignal) {
  const app::BatchProgress& p = result.progress;
  std::string printed = Counted(p.labelsDone, "label", "labels") + ", " + Counted(p.copiesDone, "copy", "copies") +
                        ", " + target;
  if (result.outcome != app::BatchOutcome::Stopped) return "Printed " + printed;
  std::string text = std::string("Stopped by ") + SignalName(stopSignal) + ": printed " + printed;
  if (p.copiesOfLabel > 0) {
    text += " (label " + std::to_string(p.label) + " got " + std::to_string(p.copiesOfLabel) + " of its copies)";
  }
  return text + "; the next label is " + std::to_string(result.nextLabel);
}

int RunPrintCommand(const Options& options) {
  if (!options.output.empty() && options.output != "-" && SameFile(options.output, options.files[0])) {
    return Fail(pc::exitcode::kRefused, "stikr: the output " + options.output + " is the label file itself");
  }
  host::HeadlessHost& host = StartHeadless();
  host.ObserveStopSignals();
  OpenNamedLabelFile(options.files[0]);
  app::BatchJob job;
  job.fileName = labelfile::labelFileName;
  job.labels = options.labels;
  job.copies = options.copies;
  pc::PrinterDevice& printer = options.output.empty() ? host.Printer(options.port)
                               : host.Output(options.output == "-" ? kStandardOutput : options.output);
  if (int code = ApplySheetStart(options, printer); code != 0) return code;
  RunWatcher watcher(host, options);
  app::BatchResult result = app::RunBatch(job, printer, &watcher);
  watcher.Clear();
  host::WriteExitMessages();  // what a label sheet names as cut, or why a job was refused
  switch (result.outcome) {
    case app::BatchOutcome::PastTheEnd: return ReportNoSuchLabel(options, result);
    case app::BatchOutcome::NotReady: return NotReady(options);
    case app::BatchOutcome::Changed: return ReportChangedFile(options, result, TargetName(options));
    case app::BatchOutcome::Printed:
    case app::BatchOutcome::Stopped: break;
  }
  int signo = host.StopSignal();
  if (!options.quiet || result.outcome == app::BatchOutcome::Stopped) {
    std::fprintf(stderr, "%s\n", Summary(result, TargetName(options), signo).c_str());
  }
  return result.outcome == app::BatchOutcome::Stopped ? pc::exitcode::kSignalBase + signo : pc::exitcode::kSuccess;
}

}  // namespace cli
