// Opening and reading files, the current directory, path expansion and PATH over a temp dir.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "drive_fixture.h"

namespace {

using drivetest::ReadAll;
using drivetest::TempTree;

TEST(DriveOpen, ReadsWholeFilesByDosNames) {
  TempTree tree;
  std::string bytes;
  // Every byte value occurs once, so line end translation or stopping at 0x1A, the DOS end-of-file
  // mark, would change the result.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  tree.File("labels/All.lbl", bytes);
  tree.File("labels/empty.lbl");
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Path("labels"));
  EXPECT_EQ(ReadAll(*drive, "ALL.LBL"), bytes);
  EXPECT_EQ(ReadAll(*drive, "all.lbl"), bytes);
  EXPECT_EQ(ReadAll(*drive, "C:\\LABELS\\ALL.LBL"), bytes);
  EXPECT_EQ(ReadAll(*drive, "..\\labels\\.\\all.lbl"), bytes);
  EXPECT_EQ(ReadAll(*drive, "/labels/all.lbl"), bytes);
  EXPECT_EQ(ReadAll(*drive, "EMPTY.LBL"), "");
}

TEST(DriveOpen, FailuresGiveDosCodes) {
  TempTree tree;
  tree.File("FILE.TXT", "x");
  tree.Dir("SUB");
  ASSERT_EQ(mkfifo(tree.Path("PIPE").c_str(), 0644), 0);
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"MISSING.TXT", pc::kDosFileNotFound},
      {"SUB\\MISSING.TXT", pc::kDosFileNotFound},
      {"NODIR\\FILE.TXT", pc::kDosPathNotFound},
      {"FILE.TXT\\X", pc::kDosPathNotFound},
      {"SUB", pc::kDosAccessDenied},   // a directory
      {"PIPE", pc::kDosAccessDenied},  // no label file, and opening it must not block
      {"\\", pc::kDosFileNotFound},
      {"SUB\\", pc::kDosFileNotFound},
      {"A:FILE.TXT", pc::kDosInvalidDrive},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadAll(*drive, c.name), "#" + std::to_string(c.code)) << c.name;
}

// Root reads every file, so as root the open is tried in a child as nobody.
TEST(DriveOpen, UnreadableFileIsAccessDenied) {
  TempTree tree;
  tree.File("SECRET.TXT", "x");
  chmod(tree.Path("SECRET.TXT").c_str(), 0);
  // The drive is made inside the lambda, so in the child it is created and used entirely under the
  // reduced user id.
  auto opened = [&tree] {
    auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
    return ReadAll(*drive, "SECRET.TXT");
  };
  if (geteuid() != 0) {
    EXPECT_EQ(opened(), "#5");
    return;
  }
  const uid_t nobody = 65534;
  // Owning the root lets nobody enter the tree whatever access others have there. Owning the file
  // changes nothing about the refusal, because mode 0 denies its owner as well.
  for (const std::string& path : {tree.Root(), tree.Path("SECRET.TXT")})
    ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0) << path;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to go first: once the user id is given up, the process may no longer change
    // its group.
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
    std::string got = opened();
    if (got != "#5") std::fprintf(stderr, "opened as nobody: %s\n", got.c_str());
    // _exit runs no destructors and does not return into the test runner, so the tree stays with
    // the parent. Only the status reaches the parent: 0 for the expected code, 1 for another
    // result, 2 when the ids could not be changed.
    _exit(got == "#5" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(DriveOpen, HandlesAreIndependentAndCheckedOnUse) {
  TempTree tree;
  tree.File("A", "aaaa");
  tree.File("B", "bb");
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  int a = -1;
  int b = -1;
  ASSERT_EQ(drive->OpenRead("A", a), pc::kDosOk);
  ASSERT_EQ(drive->OpenRead("B", b), pc::kDosOk);
  EXPECT_NE(a, b);
  // The buffer is larger than either file, so one read takes a whole file and the next one reports
  // the end as success with 0 bytes.
  std::uint8_t buffer[8];
  std::size_t got = 0;
  EXPECT_EQ(drive->Read(b, buffer, sizeof buffer, got), pc::kDosOk);
  EXPECT_EQ(got, 2u);
  drive->Close(b);
  EXPECT_EQ(drive->Read(b, buffer, sizeof buffer, got), pc::kDosInvalidHandle);
  EXPECT_EQ(drive->Read(12345, buffer, sizeof buffer, got), pc::kDosInvalidHandle);
  // Closing b must leave a open and still at its start, hence the full four bytes.
  EXPECT_EQ(drive->Read(a, buffer, sizeof buffer, got), pc::kDosOk);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(drive->Read(a, buffer, sizeof buffer, got), pc::kDosOk);
  EXPECT_EQ(got, 0u);
  drive->Close(a);
}

TEST(DriveOpen, HostReadFailureIsAReadFault) {
  TempTree tree;
  // Reading /proc/self/mem at offset 0 fails with EIO.
  ASSERT_EQ(symlink("/proc/self/mem", tree.Path("MEM").c_str()), 0);
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  int handle = -1;
  ASSERT_EQ(drive->OpenRead("MEM", handle), pc::kDosOk);
  std::uint8_t buffer[16];
  // Starting at 99 shows that a failed read sets the count to 0 itself.
  std::size_t got = 99;
  EXPECT_EQ(drive->Read(handle, buffer, sizeof buffer, got), pc::kDosReadFault);
  EXPECT_EQ(got, 0u);
  drive->Close(handle);
}

TEST(DriveDirectory, CurrentDirectoryInDosForm) {
  TempTree tree;
  tree.Dir("home/ann/labels");
  tree.Dir("home/ann/My Labels");
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Path("home/ann/labels"));
  pc::String dir;
  // Drives are numbered in two ways: here from 0, so C is 2, but CurrentDirectory counts from 1
  // and takes 0 as the current drive, so there C is 3.
  EXPECT_EQ(drive->CurrentDrive(), 2);
  ASSERT_EQ(drive->CurrentDirectory(0, dir), pc::kDosOk);
  EXPECT_EQ(dir, "C:\\HOME\\ANN\\LABELS");
  ASSERT_EQ(drive->CurrentDirectory(3, dir), pc::kDosOk);
  EXPECT_EQ(dir, "C:\\HOME\\ANN\\LABELS");
  for (std::uint8_t other : {1, 2, 4, 26})
    EXPECT_EQ(drive->CurrentDirectory(other, dir), pc::kDosInvalidDrive);

  // A trailing slash on the host root must not disturb where the DOS path begins.
  auto atRoot = host::MakeLinuxDrive(tree.Root() + "/", tree.Root());
  ASSERT_EQ(atRoot->CurrentDirectory(0, dir), pc::kDosOk);
  EXPECT_EQ(dir, "C:\\");

  auto spaced = host::MakeLinuxDrive(tree.Root(), tree.Path("home/ann/My Labels"));
  ASSERT_EQ(spaced->CurrentDirectory(0, dir), pc::kDosOk);
  EXPECT_EQ(dir, "C:\\HOME\\ANN\\MYLABE~1");
  EXPECT_EQ(spaced->FullPath("x.lbl"), "C:\\HOME\\ANN\\MYLABE~1\\X.LBL");
  EXPECT_EQ(spaced->FullPath("..\\labels"), "C:\\HOME\\ANN\\LABELS");
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      // A variable that was not set is removed again, since setting it to an empty string would
      // leave it defined.
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DriveEnvironment, PathInDosForm) {
  TempTree tree;
  tree.Dir("bin");
  tree.Dir("My Tools");
  tree.Dir("usr/local/bin");
  tree.File("afile");
  std::string root = tree.Root();
  // Dropped are the directory outside the drive's root, the empty and the relative entry, the
  // missing directory and the plain file. The others keep their order, with doubled slashes, the
  // dot and the trailing slash cleaned away.
  ScopedEnv path("PATH", root + "/bin:/usr/bin:" + root + "/My Tools::relative/dir:" + root +
                             "/missing:" + root + "/afile:" + root + "//usr/./local/bin/:" + root);
  auto drive = host::MakeLinuxDrive(root, root);
  EXPECT_EQ(drive->Environment("PATH"), "C:\\BIN;C:\\MYTOOL~1;C:\\USR\\LOCAL\\BIN;C:\\");
}

TEST(DriveEnvironment, PathKeepsOnlyWholeEntriesWithinTheDosLimit) {
  TempTree tree;
  std::string hostPath;
  for (int i = 0; i < 40; ++i) {
    std::string dir = "directory" + std::to_string(i);  // long: each becomes an alias
    tree.Dir(dir);
    hostPath += (i ? ":" : "") + tree.Path(dir);
  }
  ScopedEnv path("PATH", hostPath);
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  std::string dos = drive->Environment("PATH").str();
  EXPECT_LE(dos.size(), 255u);
  // An entry such as C:\DIRECT~1 has 11 characters, 12 with its semicolon. Twenty-one of them make
  // 251, and one more would pass 255, so a shorter list would have left out an entry that fits.
  EXPECT_GT(dos.size(), 240u);
  pc::SearchRec rec;
  std::size_t from = 0;
  while (from < dos.size()) {
    std::size_t semi = dos.find(';', from);
    std::string entry =
        dos.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
    // An entry cut off in the middle would name no directory, so finding each one shows that they
    // are whole.
    EXPECT_EQ(drive->FindFirst(pc::String(entry), pc::kAttrDirectory, rec), pc::kDosOk) << entry;
    from = semi == std::string::npos ? dos.size() : semi + 1;
  }
}

TEST(DriveEnvironment, OtherVariablesPassThrough) {
  ScopedEnv var("STIKR_TEST_VARIABLE", "some value");
  TempTree tree;
  auto drive = host::MakeLinuxDrive(tree.Root(), tree.Root());
  EXPECT_EQ(drive->Environment("STIKR_TEST_VARIABLE"), "some value");
  EXPECT_EQ(drive->Environment("STIKR_SURELY_UNSET_VARIABLE"), "");
}

}  // namespace
