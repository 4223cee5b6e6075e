// For the preview tests: the built program run as a process, the words of a PDF with their
// boxes as pdftotext reads them, the pixels of a PNG, and the bytes the real print run sends
// for every label of a label file.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "preview/drawing.h"
#include "support/harness.h"

namespace previewtest {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Ran {
  int exitCode = -1;
  std::string out, err;
};

// Runs a program with the arguments in dir, its output and errors caught in files there.
inline Ran RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(125);
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Ran ran;
  ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ran.out = ReadAll(out);
  ran.err = ReadAll(err);
  return ran;
}

inline std::string SourceDir() { return STIKR_SOURCE_TREE; }

inline std::string StikrBinary() { return STIKR_PROGRAM; }

inline Ran RunStikr(std::vector<std::string> args, const std::filesystem::path& dir) {
  args.insert(args.begin(), StikrBinary());
  return RunProcess(args, dir);
}

struct PdfWord {
  int page = 0;
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfText {
  std::vector<double> pageWidths;
  std::vector<double> pageHeights;
  std::vector<PdfWord> words;
  const PdfWord* Find(const std::string& text) const {
    for (const PdfWord& w : words) {
      if (w.text == text) return &w;
    }
    return nullptr;
  }
};

// The words of a PDF with their boxes, as `pdftotext -bbox` gives them.
inline PdfText ReadPdfWords(const std::filesystem::path& pdf) {
  std::filesystem::path html = pdf.parent_path() / (pdf.stem().string() + ".bbox.html");
  Ran ran = RunProcess({"pdftotext", "-bbox", pdf.string(), html.string()}, pdf.parent_path());
  EXPECT_EQ(ran.exitCode, 0) << "pdftotext (poppler-utils) must be installed: " << ran.err;
  std::string text = ReadAll(html);
  PdfText result;
  static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::size_t pos = 0;
  std::smatch m;
  while (pos < text.size()) {
    std::size_t nextPage = text.find("<page ", pos);
    if (nextPage == std::string::npos) break;
    std::size_t end = text.find("</page>", nextPage);
    std::string body = text.substr(nextPage, end - nextPage);
    if (std::regex_search(body, m, page)) {
      result.pageWidths.push_back(std::stod(m[1]));
      result.pageHeights.push_back(std::stod(m[2]));
    }
    for (auto it = std::sregex_iterator(body.begin(), body.end(), word); it != std::sregex_iterator(); ++it) {
      const std::smatch& w = *it;
      result.words.push_back(PdfWord{static_cast<int>(result.pageWidths.size()), w[5], std::stod(w[1]),
                                     std::stod(w[2]), std::stod(w[3]), std::stod(w[4])});
    }
    pos = end == std::string::npos ? text.size() : end;
  }
  return result;
}

struct Png {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline Png ReadPng(const std::filesystem::path& path) {
  Png png;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << path;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    png.width = cairo_image_surface_get_width(surface);
    png.height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < png.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < png.width; ++x) png.pixels.push_back(row[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(surface);
  return png;
}

inline bool Red(std::uint32_t rgb) {
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r > 170 && g < 90 && b < 90;
}

// Red pixels in the band of a stream line, from x = fromX up to toX.
inline int RedPixels(const Png& png, int line, int fromX, int toX) {
  int px = static_cast<int>(preview::kPngPixelsPerPoint);
  int top = static_cast<int>((preview::kGutterPoints + line * preview::kLinePoints) * px);
  int count = 0;
  for (int y = top; y < top + static_cast<int>(preview::kLinePoints) * px && y < png.height; ++y) {
    for (int x = fromX; x < toX && x < png.width; ++x) count += Red(png.At(x, y));
  }
  return count;
}

// The x of the labels' right edge in a PNG.
inline int EdgeX(double widthInches) {
  return static_cast<int>((preview::kGutterPoints + widthInches * 72) * preview::kPngPixelsPerPoint);
}

// The bytes the interactive print run sends when each of the file's first `labels` labels
// is printed once with P, P, stepping on with Space: what `make run` leaves in lpt1.prn.
inline std::string PrintedInteractively(const std::string& labelFile, int labels) {
  stikrtest::ProgramRun run;
  run.File("WORK/LABELS.LBL", labelFile).Cwd("WORK").Args({"LABELS.LBL"});
  for (int i = 0; i < labels; ++i) {
    if (i > 0) run.Keys({stikrtest::Space});
    run.Keys({stikrtest::Key('p'), stikrtest::Key('p')});
  }
  run.Keys({stikrtest::Esc, stikrtest::Key('y')});
  stikrtest::RunResult result = run.TimeoutSeconds(60).Run();
  EXPECT_EQ(result.endedBy, stikrtest::EndedBy::Returned) << result.Describe();
  return result.printed[1];
}

}  // namespace previewtest
