// The version this build reports, in the banner, for -v and in
// system/version (whose first three numbers are also system/core).
#pragma once

constexpr const char* kVersion = "2.7.8.3.1";
constexpr const char* kBuildTag = "divo22-2026-11-14";
constexpr const char* kBuildDate = "1-Jan-2011/16:39:07-8:00";
