#include "host/printers/cups_target.h"

#include <array>
#include <utility>

#include "host/os/exit_messages.h"
#include "host/os/job_title.h"
#include "host/printers/cups_library.h"
#include "host/printers/status.h"

namespace host {

namespace {

namespace status = printer_status;

constexpr std::string_view kScheme = "cups:";
constexpr int kConnectMs = 2000;
constexpr std::uint64_t kIdleCloseMs = 2000;
constexpr int kStopped = 5;

// A reason without its severity suffix.
std::string_view ReasonKeyword(std::string_view reason) {
  for (std::string_view suffix : {"-error", "-warning", "-report"}) {
    if (reason.size() > suffix.size() && reason.ends_with(suffix))
      return reason.substr(0, reason.size() - suffix.size());
  }
  return reason;
}

bool HasReason(std::string_view reasons, std::initializer_list<std::string_view> wanted) {
  while (!reasons.empty()) {
    std::size_t comma = reasons.find(',');
    std::string_view keyword = ReasonKeyword(reasons.substr(0, comma));
    for (std::string_view w : wanted) {
      if (keyword == w) return true;
    }
    reasons = comma == std::string_view::npos ? std::string_view() : reasons.substr(comma + 1);
  }
  return false;
}

std::string OptionText(const CupsLibrary& cups, const cups_dest_t& dest, const char* name) {
  const char* value = cups.getOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

http_t* ConnectToScheduler(const CupsLibrary& cups) {
  return cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                      kConnectMs, nullptr);
}

// The queue as the scheduler has it; its name filled in for the default destination.
CupsQueueState AskQueue(const CupsLibrary& cups, http_t* http, std::string& queue) {
  CupsQueueState state;
  if (http == nullptr) return state;
  cups_dest_t* dest = cups.getNamedDest(http, queue.empty() ? nullptr : queue.c_str(), nullptr);
  if (dest == nullptr) return state;
  state.known = true;
  queue = dest->name;
  std::string printerState = OptionText(cups, *dest, "printer-state");
  if (!printerState.empty()) state.printerState = std::atoi(printerState.c_str());
  state.accepting = OptionText(cups, *dest, "printer-is-accepting-jobs") != "false";
  state.reasons = OptionText(cups, *dest, "printer-state-reasons");
  cups.freeDests(1, dest);
  return state;
}

class CupsTarget final : public pc::PrinterDevice {
 public:
  CupsTarget(std::string_view target, CupsLoader load, std::string format)
      : load_(load), queue_(target.substr(kScheme.size())), format_(std::move(format)) {}
  ~CupsTarget() override { Close(); }
  CupsTarget(const CupsTarget&) = delete;
  CupsTarget& operator=(const CupsTarget&) = delete;

  std::uint8_t Status() override {
    if (http_ != nullptr) return status::kReady;  // its job is under way
    const CupsLibrary* cups = Library();
    if (cups == nullptr) return status::kTimeOut;
    std::string queue = queue_;
    http_t* http = ConnectToScheduler(*cups);
    std::uint8_t answer = CupsStateToBios(AskQueue(*cups, http, queue));
    if (http != nullptr) cups->close(http);
    return answer;
  }

  int Write(const std::uint8_t* bytes, std::size_t count) override {
    if (http_ == nullptr && !StartJob()) return status::kDeviceWriteError;
    wroteSinceTick_ = true;
    if (cups_->writeRequestData(http_, reinterpret_cast<const char*>(bytes), count) !=
        HTTP_STATUS_CONTINUE) {
      Fail("the job could not be sent");
      return status::kDeviceWriteError;
    }
    return 0;
  }

  int Flush() override { return FinishJob() ? 0 : status::kDeviceWriteError; }

  void Tick(std::uint64_t nowMs) override {
    if (http_ == nullptr) return;
    if (wroteSinceTick_) {
      wroteSinceTick_ = false;
      lastWriteMs_ = nowMs;
    } else if (nowMs >= lastWriteMs_ + kIdleCloseMs) {
      FinishJob();
    }
  }

  bool WantsTicks() const override { return http_ != nullptr; }

  void Close() override { FinishJob(); }

 private:
  std::string Name() const { return std::string(kScheme) + queue_; }

  // libcups, loaded at the first use; without it the queue never answers, and the reason is
  // told once, after the terminal is back.
  const CupsLibrary* Library() {
    if (cups_ != nullptr || libraryMissing_) return cups_;
    std::string error;
    cups_ = load_(error);
    if (cups_ == nullptr) {
      libraryMissing_ = true;
      AddExitMessage(Name() + ": " + error);
    }
    return cups_;
  }

  // One job, one document (raw unless told), sent as it is written.
  bool StartJob() {
    if (Library() == nullptr) return false;
    http_ = ConnectToScheduler(*cups_);
    if (http_ == nullptr) return Fail("the scheduler cannot be reached");
    jobQueue_ = queue_;
    if (!AskQueue(*cups_, http_, jobQueue_).known) return Fail("the queue is not known");
    std::string title = JobTitle();
    jobId_ = cups_->createJob(http_, jobQueue_.c_str(), title.c_str(), 0, nullptr);
    if (jobId_ == 0) return Fail("the job could not be created");
    if (cups_->startDocument(http_, jobQueue_.c_str(), jobId_, title.c_str(), format_.c_str(), 1) !=
        HTTP_STATUS_CONTINUE)
      return Fail("the job could not be sent");
    wroteSinceTick_ = true;  // the idle time counts from the next tick
    return true;
  }

  bool FinishJob() {
    if (http_ == nullptr) return true;
    ipp_status_t answer = cups_->finishDocument(http_, jobQueue_.c_str());
    if (answer > IPP_STATUS_OK_EVENTS_COMPLETE) return Fail("the job could not be finished");
    cups_->close(http_);
    http_ = nullptr;
    jobId_ = 0;
    return true;
  }

  // Keeps what went wrong and what CUPS said for after the terminal is back, and gives the
  // job up.
  bool Fail(const char* what) {
    const char* said = cups_->lastErrorString();
    std::string reason = said != nullptr ? said : "";
    AddExitMessage(Name() + ": " + what + (reason.empty() ? "" : ": " + reason));
    if (http_ != nullptr) {
      cups_->close(http_);
      if (jobId_ != 0) CancelJob();
    }
    http_ = nullptr;
    jobId_ = 0;
    return false;
  }

  // On a connection of its own: the job's connection is in the middle of a request.
  void CancelJob() const {
    http_t* http = ConnectToScheduler(*cups_);
    if (http == nullptr) return;
    cups_->cancelJob(http, jobQueue_.c_str(), jobId_, 0);
    cups_->close(http);
  }

  CupsLoader load_;
  const CupsLibrary* cups_ = nullptr;
  bool libraryMissing_ = false;
  std::string queue_;     // empty for the default destination
  std::string format_;    // of the document
  std::string jobQueue_;  // the queue the job went to
  http_t* http_ = nullptr;
  int jobId_ = 0;
  bool wroteSinceTick_ = false;
  std::uint64_t lastWriteMs_ = 0;
};

}  // namespace

bool IsCupsTarget(std::string_view target) { return target.starts_with(kScheme); }

std::uint8_t CupsStateToBios(const CupsQueueState& state) {
  if (!state.known) return status::kTimeOut;
  if (state.printerState == kStopped || !state.accepting) return status::kOffLine;
  if (HasReason(state.reasons, {"offline"})) return status::kTimeOut;
  if (HasReason(state.reasons, {"media-empty", "media-needed", "media-jam"}))
    return status::kPaperOut;
  return status::kReady;
}

std::unique_ptr<pc::PrinterDevice> MakeCupsTarget(std::string_view target) {
  return MakeCupsTarget(target, Cups);
}

std::unique_ptr<pc::PrinterDevice> MakeCupsTarget(std::string_view target, CupsLoader load) {
  return MakeCupsTarget(target, load, CUPS_FORMAT_RAW);
}

std::unique_ptr<pc::PrinterDevice> MakeCupsTarget(std::string_view target, CupsLoader load, std::string format) {
  return std::make_unique<CupsTarget>(target, load, std::move(format));
}

}  // namespace host
