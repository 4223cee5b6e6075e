#include "cli/printcommand.h"

#include <csignal>
#include <cstdio>

#include "cli/output_guard.h"
#include "cli/progress.h"
#include "cli/session.h"
#include "cli/sheets.h"
#include "host/os/exit_messages.h"
#include "labelfile/reader.h"

namespace cli {

namespace {

constexpr char kStandardOutput[] = "/dev/stdout";

// Stops the run at the first signal and keeps the progress bar going.
class RunWatcher final : public app::BatchObserver {
 public:
  RunWatcher(host::HeadlessHost& host, const Options& options) : host_(host), bar_(!options.quiet) {}

  void Starting(const app::BatchProgress&) override { bar_.Start(); }

  bool Continue(const app::BatchProgress& p) override {
    if (host_.StopSignal() != 0) return false;
    bar_.Update(ProgressFigures{p.labelsDone, p.labelsChosen, p.copiesDone, p.copiesChosen});
    return true;
  }

  void Clear() { bar_.Clear(); }

 private:
  host::HeadlessHost& host_;
  ProgressBar bar_;
};

std::string Counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string TargetName(const Options& options) {
  if (options.output.empty()) return "on LPT" + std::to_string(options.port);
  if (options.output == kStandardStream) return "to standard output";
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

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return code;
}

int NotReady(const Options& options) {
  if (options.output.empty()) {
    return Fail(pc::exitcode::kPrinterNotReady, "stikr: Printer LPT" + std::to_string(options.port) + " not ready");
  }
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
  host::HeadlessHost& host = StartHeadless();
  host.ObserveStopSignals();
  OpenNamedLabelFile(options.files[0], options.mailing);
  // Before anything is opened for writing: the label file is open, so known under any name.
  if (!options.output.empty() && OutputIsBeingRead(options.output)) {
    bool standard = options.output == kStandardStream;
    std::string output = standard ? std::string("standard output") : "the output " + options.output;
    return Fail(pc::exitcode::kRefused, "stikr: " + output + " is the label file itself");
  }
  app::BatchJob job;
  job.fileName = labelfile::labelFileName;
  job.labels = options.labels;
  job.copies = options.copies;
  job.port = options.port;
  pc::PrinterDevice& printer = options.output.empty() ? host.Printer(options.port)
                               : host.Output(options.output == kStandardStream ? kStandardOutput : options.output);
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
