// Boot script texts compiled into the binary (generated from boot/scripts/*.k).
#pragma once
#include <cstddef>

struct BootResource {
  const char* name;
  const char* text;
  size_t size;
};

extern const BootResource kBootResources[];

// The text of the named boot script, or nullptr.
const BootResource* find_boot_resource(const char* name);
