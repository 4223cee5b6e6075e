#include "host/printers/cups_target.h"

#include <sys/socket.h>
#include <utility>

#include <array>
#include <atomic>
#include <cstdlib>

#include "host/printers/cups_library.h"
#include "host/os/exit_messages.h"
#include "host/os/job_title.h"
#include "host/printers/status.h"
#include "host/os/clock.h"
#include "pc/dos.h"
#include "pc/exitcodes.h"

namespace host {

namespace {

namespace status = printer_status;

constexpr std::string_view kScheme = "cups:";
constexpr int kConnectMs = 2000;
// The longest wait for an answer of the scheduler, and how often a wait looks up meanwhile.
constexpr std::uint64_t kAnswerMs = 5000;
constexpr double kLookUpSeconds = 0.1;
constexpr std::uint64_t kIdleCloseMs = 2000;
// How long an abnormal end waits for the scheduler to take the cancel of a job under way.
constexpr std::uint64_t kCancelAnswerMs = 300;
constexpr int kStopped = 5;

// A reason without its severity suffix.
std::string_view ReasonKeyword(std::string_view reason) {
  for (std::string_view suffix : {"-error", "-warning", "-report"}) {
    if (reason.size() > suffix.size() && reason.ends_with(suffix))
      return reason.substr(0, reason.size() - suffix.size());
  }
  return reason;
}

// Whether any keyword of a printer's comma-separated state reasons is among wanted.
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

// What a wait for the scheduler checks each time it looks up: the time it began and the
// host's hook.
struct AnswerWait {
  std::uint64_t startMs = 0;
  const WhileBlocked* whileBlocked = nullptr;
  std::uint64_t limitMs = kAnswerMs;
  bool givenUp = false;  // a call was given up: the scheduler is not answering
  bool asked = false;    // the user's Esc gave it up: no fault (a signal's is one, the job unfinished)
};

// libcups asks this while no answer comes: 1 to wait on, 0 to give the call up.
extern "C" int KeepWaiting(http_t*, void* data) {
  auto* wait = static_cast<AnswerWait*>(data);
  bool asked = wait->whileBlocked != nullptr && *wait->whileBlocked && (*wait->whileBlocked)();
  bool stop = asked || MonotonicMilliseconds() - wait->startMs >= wait->limitMs;
  if (stop) wait->givenUp = true;
  if (asked && pc::PrinterStopCheckSet()) wait->asked = true;
  return stop ? 0 : 1;
}

// The descriptors of the open connections to the scheduler, for CutSchedulerConnections.
std::array<std::atomic<int>, 4> openConnections{-1, -1, -1, -1};

void NoteConnection(int from, int to) {
  for (auto& slot : openConnections) {
    int expected = from;
    if (slot.compare_exchange_strong(expected, to)) return;
  }
}

// A connection of our own, whose calls give up as AnswerWait says.
http_t* ConnectToScheduler(const CupsLibrary& cups, AnswerWait& wait) {
  http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                              kConnectMs, nullptr);
  if (http == nullptr) return nullptr;
  cups.setTimeout(http, kLookUpSeconds, KeepWaiting, &wait);
  NoteConnection(-1, cups.getFd(http));
  return http;
}

void CloseConnection(const CupsLibrary& cups, http_t* http) {
  NoteConnection(cups.getFd(http), -1);
  cups.close(http);
}

// The text of an attribute of the answer (value `index`), empty when it has none.
std::string TextOf(const CupsLibrary& cups, ipp_t* answer, const char* name, ipp_tag_t tag, int index = 0) {
  ipp_attribute_t* found = cups.findAttribute(answer, name, tag);
  const char* text = found != nullptr ? cups.getString(found, index, nullptr) : nullptr;
  return text != nullptr ? text : "";
}

// Fills the state in from the scheduler's answer about one queue.
void ReadQueueAnswer(const CupsLibrary& cups, ipp_t* answer, CupsQueueState& state) {
  state.known = true;
  if (ipp_attribute_t* a = cups.findAttribute(answer, "printer-state", IPP_TAG_ENUM)) state.printerState = cups.getInteger(a, 0);
  if (ipp_attribute_t* a = cups.findAttribute(answer, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    state.accepting = cups.getBoolean(a, 0) != 0;
  if (ipp_attribute_t* a = cups.findAttribute(answer, "printer-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < cups.getCount(a); ++i) {
      const char* reason = cups.getString(a, i, nullptr);
      if (reason == nullptr) continue;
      if (!state.reasons.empty()) state.reasons += ",";
      state.reasons += reason;
    }
  }
  if (state.printerState == kStopped) state.message = TextOf(cups, answer, "printer-state-message", IPP_TAG_TEXT);
}

// The queue as the scheduler has it, asked in one request; for the default destination
// (queue empty: LPDEST, PRINTER, lpoptions or the scheduler's) its name is filled in first.
CupsQueueState AskQueue(const CupsLibrary& cups, http_t* http, std::string& queue) {
  using Reach = CupsQueueState::Reach;
  static const char* const kWanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs",
                                        "printer-state-message"};
  CupsQueueState state;
  if (http == nullptr) {
    state.reach = Reach::NoScheduler;
    return state;
  }
  if (queue.empty()) {
    const char* name = cups.getDefault(http);
    if (name != nullptr) queue = name;
  }
  if (!queue.empty()) {
    ipp_t* request = cups.newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    std::string uri = "ipp://localhost/printers/" + queue;
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    cups.addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                    static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    ipp_t* answer = cups.doRequest(http, request, "/");
    if (answer != nullptr && cups.lastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) ReadQueueAnswer(cups, answer, state);
    if (answer != nullptr) cups.deleteIpp(answer);
  }
  // A queue that is not there is an answer; a call given up or cut off is none.
  ipp_status_t said = cups.lastError();
  if (!state.known && said != IPP_STATUS_ERROR_NOT_FOUND && said > IPP_STATUS_OK_EVENTS_COMPLETE)
    state.reach = Reach::NoAnswer;
  return state;
}

// A port printing to a CUPS queue through libcups: a job starts with the first byte written
// and ends on a flush or when the port has been idle a while.
class CupsTarget final : public PrinterTarget {
 public:
  CupsTarget(std::string_view target, CupsLoader load, std::string format, WhileBlocked whileBlocked)
      : load_(load), queue_(target.substr(kScheme.size())), format_(std::move(format)),
        whileBlocked_(std::move(whileBlocked)) {
    wait_.whileBlocked = &whileBlocked_;
  }
  ~CupsTarget() override { Close(); }
  CupsTarget(const CupsTarget&) = delete;
  CupsTarget& operator=(const CupsTarget&) = delete;

  std::uint8_t Status() override {
    if (http_ != nullptr) return Answer(status::kReady);  // its job is under way
    const CupsLibrary* cups = Library();
    if (cups == nullptr) return Answer(status::kTimeOut, libraryError_);
    std::string queue = queue_;
    http_t* http = Connect();
    CupsQueueState state = AskQueue(*cups, http, queue);
    if (http != nullptr) CloseConnection(*cups, http);
    return Answer(CupsStateToBios(state), CupsNotReadyReason(state));
  }

  int Write(const std::uint8_t* bytes, std::size_t count) override {
    if (http_ == nullptr && !StartJob()) return pc::exitcode::kDeviceWriteFault;
    wroteSinceTick_ = true;
    wait_.startMs = MonotonicMilliseconds();
    wait_.asked = false;
    if (cups_->writeRequestData(http_, reinterpret_cast<const char*>(bytes), count) !=
        HTTP_STATUS_CONTINUE) {
      if (wait_.asked) return Drop();
      Fail("the job could not be sent");
      return pc::exitcode::kDeviceWriteFault;
    }
    return 0;
  }

  int Flush() override {
    if (FinishJob()) return 0;
    return wait_.asked ? pc::kPrinterStopped : pc::exitcode::kDeviceWriteFault;
  }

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

  // The program ends abnormally: the job is not finished but dropped, and the scheduler is
  // given only a moment to take its cancel (one stopped mid-job would never answer).
  void Cancel() override {
    if (http_ == nullptr) return;
    CloseConnection(*cups_, http_);
    http_ = nullptr;
    if (jobId_ != 0 && !wait_.givenUp) {
      wait_.limitMs = kCancelAnswerMs;
      CancelJob();
      wait_.limitMs = kAnswerMs;
    }
    jobId_ = 0;
  }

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
      libraryError_ = error;
      AddExitMessage(Name() + ": " + error);
    }
    return cups_;
  }

  // A connection whose calls give up after 5 s, or when the host asks; the clock starts now.
  http_t* Connect() {
    wait_.startMs = MonotonicMilliseconds();
    wait_.givenUp = false;
    wait_.asked = false;
    return ConnectToScheduler(*cups_, wait_);
  }

  // One job, one document (raw unless told), sent as it is written.
  bool StartJob() {
    if (Library() == nullptr) return false;
    http_ = Connect();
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

  // Ends the job under way, if any, and lets the connection to CUPS go; false when CUPS
  // refuses the end.
  bool FinishJob() {
    if (http_ == nullptr) return true;
    wait_.startMs = MonotonicMilliseconds();
    wait_.asked = false;
    ipp_status_t answer = cups_->finishDocument(http_, jobQueue_.c_str());
    if (answer > IPP_STATUS_OK_EVENTS_COMPLETE && wait_.asked) {
      Drop();
      return false;
    }
    if (answer > IPP_STATUS_OK_EVENTS_COMPLETE) return Fail("the job could not be finished");
    CloseConnection(*cups_, http_);
    http_ = nullptr;
    jobId_ = 0;
    return true;
  }

  // The user gave a wait on a scheduler that does not answer up: the job, never finished,
  // is left unprinted there; no fault.
  int Drop() {
    CloseConnection(*cups_, http_);
    http_ = nullptr;
    jobId_ = 0;
    return pc::kPrinterStopped;
  }

  // Keeps what went wrong and what CUPS said for after the terminal is back, and gives the
  // job up.
  bool Fail(const char* what) {
    const char* said = cups_->lastErrorString();
    std::string reason = said != nullptr ? said : "";
    AddExitMessage(Name() + ": " + what + (reason.empty() ? "" : ": " + reason));
    if (http_ != nullptr) {
      CloseConnection(*cups_, http_);
      // A scheduler that stopped answering would not answer the cancel either.
      if (jobId_ != 0 && !wait_.givenUp) CancelJob();
    }
    http_ = nullptr;
    jobId_ = 0;
    return false;
  }

  // On a connection of its own: the job's connection is in the middle of a request.
  void CancelJob() {
    http_t* http = Connect();
    if (http == nullptr) return;
    cups_->cancelJob(http, jobQueue_.c_str(), jobId_, 0);
    CloseConnection(*cups_, http);
  }

  CupsLoader load_;
  const CupsLibrary* cups_ = nullptr;
  bool libraryMissing_ = false;
  std::string libraryError_;
  std::string queue_;     // empty for the default destination
  std::string format_;    // of the document
  std::string jobQueue_;  // the queue the job went to
  http_t* http_ = nullptr;
  int jobId_ = 0;
  bool wroteSinceTick_ = false;
  std::uint64_t lastWriteMs_ = 0;
  WhileBlocked whileBlocked_;
  AnswerWait wait_;  // what the calls on this target's connections check while they wait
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

std::string CupsNotReadyReason(const CupsQueueState& state) {
  using Reach = CupsQueueState::Reach;
  if (state.reach == Reach::NoScheduler) return "no scheduler";
  if (state.reach == Reach::NoAnswer) return "the scheduler does not answer";
  if (!state.known) return "no such queue";
  if (state.printerState == kStopped) return state.message.empty() ? "stopped" : "stopped: " + state.message;
  if (!state.accepting) return "not accepting jobs";
  if (HasReason(state.reasons, {"offline"})) return "off-line";
  if (HasReason(state.reasons, {"media-jam"})) return "media jam";
  if (HasReason(state.reasons, {"media-empty", "media-needed"})) return "media empty";
  return "";
}

std::unique_ptr<PrinterTarget> MakeCupsTarget(std::string_view target, WhileBlocked whileBlocked) {
  return MakeCupsTarget(target, Cups, std::move(whileBlocked));
}

std::unique_ptr<PrinterTarget> MakeCupsTarget(std::string_view target, CupsLoader load, WhileBlocked whileBlocked) {
  return MakeCupsTarget(target, load, CUPS_FORMAT_RAW, std::move(whileBlocked));
}

std::unique_ptr<PrinterTarget> MakeCupsTarget(std::string_view target, CupsLoader load, std::string format,
                                              WhileBlocked whileBlocked) {
  return std::make_unique<CupsTarget>(target, load, std::move(format), std::move(whileBlocked));
}

void CutSchedulerConnections() noexcept {
  for (auto& slot : openConnections) {
    int fd = slot.load();
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
  }
}

bool CupsQueueExists(const std::string& queue) {
  std::string error;
  const CupsLibrary* cups = Cups(error);
  if (cups == nullptr || queue.empty()) return false;
  AnswerWait wait{MonotonicMilliseconds(), nullptr};
  http_t* http = ConnectToScheduler(*cups, wait);
  std::string name = queue;
  bool known = AskQueue(*cups, http, name).known;
  if (http != nullptr) CloseConnection(*cups, http);
  return known;
}

}  // namespace host
