#include "cli/printcommand.h"

#include <csignal>
#include <cstdio>

#include "cli/output_guard.h"
#include "cli/progress.h"
#include "labelfile/reader.h"
#include "pc/ascii.h"
#include "pc/exitcodes.h"
#include "cli/session.h"
#include "cli/run_reports.h"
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

  void Starting(const app::BatchProgress&) override {
    host_.PrintingCopies(true);
    bar_.Start();
  }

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


// With the reason the target gave, when it gave one.
int NotReady(const Options& options, const host::HeadlessHost& host) {
  std::string said = host.NotReadyReason(options.output.empty() ? options.port : 0);
  std::string reason = said.empty() ? "" : " (" + pc::EscapedControls(said) + ")";
  if (options.output.empty()) {
    return Fail(pc::exitcode::kPrinterNotReady, "stikr: Printer LPT" + std::to_string(options.port) + " not ready" + reason);
  }
  return Fail(pc::exitcode::kPrinterNotReady, "stikr: cannot write to " + options.output + reason);
}

// A signal came while the printer was asked whether it is ready.
int StoppedBeforeTheFirst(const host::HeadlessHost& host) {
  int signo = host.StopSignal();
  return Fail(pc::exitcode::kSignalBase + signo,
              std::string("stikr: stopped by ") + SignalName(signo) + " before the first label; nothing was printed");
}

// A CUPS queue, a network printer, a label sheet or a command: asked once, by the run.
bool IsSchemeTarget(const std::string& target) {
  return target.starts_with("cups:") || target.starts_with("socket://") || target.starts_with("sheet:") ||
         target.starts_with("|");
}

// Before the label file is read: a port whose target is malformed is a configuration error;
// one that is the label file itself (asked while the file is open, whatever the name) is not
// ready; a bare word that names a CUPS queue gets the question. 0 when the run may go on.
int CheckPort(const Options& options, host::HeadlessHost& host) {
  if (!options.output.empty()) return 0;
  pc::PrinterDevice& target = host.Printer(options.port);
  std::string lpt = "LPT" + std::to_string(options.port);
  std::string name = pc::EscapedControls(host.PortTarget(options.port));
  if (std::string malformed = host.Malformed(options.port); !malformed.empty()) {
    return Fail(pc::exitcode::kConfigUnusable, "stikr: " + lpt + ": malformed target " + name + ": " + malformed);
  }
  if (std::string question = host.QueueQuestion(options.port); !question.empty()) {
    std::fprintf(stderr, "stikr: %s=%s is a file in the current directory; %s\n", lpt.c_str(), name.c_str(),
                 question.c_str());
  }
  // The label file itself is known only while it is open, so a file or device is asked now;
  // any other reason is told after the first reading, as a bad command comes first.
  bool local = !IsSchemeTarget(host.PortTarget(options.port));
  bool itself = local && !pc::PrinterStatusReady(target.Status()) &&
                host.NotReadyReason(options.port) == "the label file itself";
  if (host.StopSignal() != 0) return StoppedBeforeTheFirst(host);
  return itself ? NotReady(options, host) : 0;
}

// The first line of a run the output's reader left.
int OutputClosed(const app::BatchResult& result) {
  std::string next = result.nextLabel == 0 ? "" : "; the next label is " + std::to_string(result.nextLabel);
  return Fail(pc::exitcode::kOutputClosed,
              "stikr: the output was closed after " + Counted(result.progress.labelsDone, "label", "labels") + next);
}

}  // namespace

std::string Summary(const app::BatchResult& result, const std::string& target, int stopSignal, bool atOnce) {
  std::string printed = Printed(result, target);
  if (result.outcome != app::BatchOutcome::Stopped) return "P" + printed.substr(1);
  if (atOnce) return "stikr: stopped at once; the printer may hold part of a copy; " + printed;
  return std::string("Stopped by ") + SignalName(stopSignal) + ": " + printed;
}

int RunPrintCommand(const Options& options) {
  host::HeadlessHost& host = StartHeadless();
  const std::string target = TargetName(options);
  host.ObserveStopSignals();
  OpenNamedLabelFile(options.files[0], options.mailing);
  // Before anything is opened for writing: the label file is open, so known under any name.
  if (!options.output.empty() && OutputIsBeingRead(options.output)) {
    bool standard = options.output == kStandardStream;
    std::string output = standard ? std::string("standard output") : "the output " + options.output;
    return Fail(pc::exitcode::kRefused, "stikr: " + output + " is the label file itself");
  }
  if (int code = CheckPort(options, host); code != 0) {
    host::WriteExitMessages();  // why a label sheet's destination cannot be written
    return code;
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
  host.PrintingCopies(false);
  watcher.Clear();
  host::WriteExitMessages();  // what a label sheet names as cut, or why a job was refused
  switch (result.outcome) {
    case app::BatchOutcome::PastTheEnd: return ReportNoSuchLabel(options, result);
    case app::BatchOutcome::NotReady: return host.StopSignal() != 0 ? StoppedBeforeTheFirst(host) : NotReady(options, host);
    case app::BatchOutcome::Closed: return OutputClosed(result);
    case app::BatchOutcome::Changed: return ReportChangedFile(options, result, TargetName(options));
    case app::BatchOutcome::Printed:
    case app::BatchOutcome::Stopped: break;
  }
  int signo = host.StopSignal();
  if (!options.quiet || result.outcome == app::BatchOutcome::Stopped) {
    std::fprintf(stderr, "%s\n", Summary(result, target, signo, host.StoppedAtOnce()).c_str());
  }
  // A signal that came while the printer took the last copies still ends the run with it.
  return signo != 0 ? pc::exitcode::kSignalBase + signo : pc::exitcode::kSuccess;
}

}  // namespace cli
