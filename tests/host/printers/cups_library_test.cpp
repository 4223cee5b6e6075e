// libcups loaded when a CUPS queue is first used: every call the targets make is found, a
// library that is missing or is not libcups is refused with the reason, and a queue without
// the library is not ready and says why once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/os/exit_messages.h"
#include "host/printers/cups_library.h"
#include "host/printers/cups_target.h"
#include "host/printers/status.h"

namespace {

namespace status = host::printer_status;

TEST(CupsLibraryTest, TheSystemsLibcupsHasEveryCall) {
  std::string error;
  const host::CupsLibrary* cups = host::Cups(error);
  ASSERT_NE(cups, nullptr) << error;
  EXPECT_EQ(host::Cups(error), cups);  // loaded once
  for (bool found : {cups->server != nullptr, cups->port != nullptr, cups->encryption != nullptr,
                     cups->connect != nullptr, cups->close != nullptr, cups->getNamedDest != nullptr,
                     cups->freeDests != nullptr, cups->getOption != nullptr,
                     cups->createJob != nullptr, cups->startDocument != nullptr,
                     cups->writeRequestData != nullptr, cups->finishDocument != nullptr,
                     cups->cancelJob != nullptr, cups->lastErrorString != nullptr})
    EXPECT_TRUE(found);
  // The calls are libcups's own: an option list read back through them.
  cups_option_t option{const_cast<char*>("printer-state"), const_cast<char*>("3")};
  ASSERT_NE(cups->getOption("printer-state", 1, &option), nullptr);
  EXPECT_STREQ(cups->getOption("printer-state", 1, &option), "3");
  EXPECT_EQ(cups->getOption("media", 1, &option), nullptr);
}

struct RefusedCase {
  const char* file;
  const char* reason;  // the start of the message
};

class CupsLibraryRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CupsLibraryRefusedTest, TellsWhy) {
  const RefusedCase& c = GetParam();
  host::CupsLibrary library;
  std::string error;
  EXPECT_FALSE(host::LoadCupsLibrary(c.file, library, error));
  EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
  EXPECT_EQ(library.server, nullptr);  // nothing half filled in
  EXPECT_EQ(library.cancelJob, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CupsLibraryRefusedTest,
    ::testing::Values(RefusedCase{"libcups-not-installed.so.2", "libcups cannot be loaded: "},
                      RefusedCase{"libm.so.6", "libcups has no cupsServer"}));

int loads = 0;
const host::CupsLibrary* NoLibrary(std::string& error) {
  ++loads;
  error = "libcups cannot be loaded: not here";
  return nullptr;
}

TEST(CupsLibraryTest, WithoutItAQueueIsNotReadyNorTakesAJobAndSaysWhyOnce) {
  loads = 0;
  auto printer = host::MakeCupsTarget("cups:Labels", NoLibrary);
  EXPECT_EQ(loads, 0);  // not before the queue is used
  EXPECT_EQ(printer->Status(), status::kTimeOut);
  const std::uint8_t byte = 'x';
  EXPECT_EQ(printer->Write(&byte, 1), status::kDeviceWriteError);
  EXPECT_EQ(printer->Status(), status::kTimeOut);
  EXPECT_FALSE(printer->WantsTicks());
  printer->Close();
  EXPECT_EQ(loads, 1);
  ::testing::internal::CaptureStderr();
  host::WriteExitMessages();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "stikr: cups:Labels: libcups cannot be loaded: not here\n");
}

}  // namespace
