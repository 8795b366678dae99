// The console trap's error report: the error line the console has always
// printed, followed by the place, the code and the call chain, so that a
// failing script says where it failed.
#include "boot/error_report.h"
#include <cstdio>
#include <string>
#include "core/series.h"
#include "core/source_lines.h"
#include "core/symbols.h"
#include "core/trace.h"
#include "loader/mold.h"

namespace {

constexpr size_t kMaxNear = 160;

std::string near_text(const ErrorSite& site) {
  int32_t from, to;
  error_near_range(site, &from, &to);
  std::string text;
  for (int32_t k = from; k < to && text.size() <= kMaxNear; k++) {
    if (k > from) text += ' ';
    std::string m = mold_value(&site.block->cells[k]);
    mask_url_passwords(m);
    text += m;
  }
  // Molded strings may hold line breaks; the report stays one line each.
  for (char& ch : text)
    if (ch == '\n' || ch == '\r') ch = ' ';
  if (text.size() > kMaxNear) text = text.substr(0, kMaxNear) + " ...";
  return text;
}

std::string stack_text(const ErrorSite& site) {
  std::string text;
  int shown = site.nframes < ErrorSite::kMaxFrames ? site.nframes : ErrorSite::kMaxFrames;
  for (int k = 0; k < shown; k++) {
    if (k > 0) text += " <- ";
    text += symbol_text(site.frames[k]);
  }
  if (site.nframes > shown) text += " <- ... (" + std::to_string(site.nframes - shown) + " more)";
  return text;
}

}  // namespace

void report_error(const KelvoError& error) {
  report_script_error(error);
  const ErrorSite& site = error.site;
  if (error.id == "no-arg" && error.arg1 && error.arg2)
    std::fprintf(stderr, "** %s is missing its %s argument\n", error.arg1->c_str(), error.arg2->c_str());
  // Code typed at the console or given with --do is in front of the user
  // already, and the library's own code means little to them: the place is
  // reported when it is a line of a file.
  SourcePlace place = source_place(site.block, site.index);
  if (place.file) {
    std::fprintf(stderr, "** Where: %s:%d\n", place.file, place.line);
    std::string near = near_text(site);
    if (!near.empty()) std::fprintf(stderr, "** Near: %s\n", near.c_str());
    if (site.nframes > 0) std::fprintf(stderr, "** Stack: %s\n", stack_text(site).c_str());
  }
  std::fflush(stderr);
}
